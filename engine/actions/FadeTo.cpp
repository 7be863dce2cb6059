/*
 * Interpolates opacity linearly from the value read at the start.
 */
#include "engine/actions/FadeTo.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* action = new FadeTo(duration, opacity);
    action->autorelease();
    return action;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    // The difference is a signed int, so fading down works: 200 to 100 at 0.25 gives 175.
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(start_ + (end_ - start_) * progress)));
}

} // namespace engine
