/*
 * Works out the shorter turn once at the start, then interpolates along it.
 */
#include "engine/actions/RotateTo.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* action = new RotateTo(duration, degrees);
    action->autorelease();
    return action;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    delta_ = std::fmod(end_ - start_, 360.0f);
    // From 350 to 10 the raw difference is -340, which becomes +20; exactly 180 either way is left
    // alone.
    if (delta_ > 180.0f) delta_ -= 360.0f;
    if (delta_ < -180.0f) delta_ += 360.0f;
}

void RotateTo::update(float progress) {
    target_->setRotation(start_ + delta_ * progress);
}

} // namespace engine
