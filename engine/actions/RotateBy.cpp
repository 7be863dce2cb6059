/*
 * Turns a node at an even rate from the angle recorded at the start.
 */
#include "engine/actions/RotateBy.h"

#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* action = new RotateBy(duration, deltaDegrees);
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float progress) {
    // Whole turns are kept: 90 plus a delta of 720 ends at 810.
    target_->setRotation(start_ + delta_ * progress);
}

} // namespace engine
