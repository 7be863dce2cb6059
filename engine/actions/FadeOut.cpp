/*
 * Reuses FadeTo's interpolation, overwriting the start opacity its base call has just read.
 */
#include "engine/actions/FadeOut.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut(duration);
    action->autorelease();
    return action;
}

void FadeOut::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    start_ = 255;
}

} // namespace engine
