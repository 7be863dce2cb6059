/*
 * Reuses FadeTo's interpolation, overwriting the start opacity its base call has just read.
 */
#include "engine/actions/FadeIn.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn(duration);
    action->autorelease();
    return action;
}

void FadeIn::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    start_ = 0;
}

} // namespace engine
