/*
 * Moves a node in a straight line from the position recorded at the start.
 */
#include "engine/actions/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Point& delta) {
    auto* action = new MoveBy(duration, delta);
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float progress) {
    // Working from start_ each time keeps rounding errors from adding up.
    target_->setPosition(start_ + delta_ * progress);
}

} // namespace engine
