/*
 * Turns an absolute destination into the offset that MoveBy interpolates.
 */
#include "engine/actions/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Point& position) {
    auto* action = new MoveTo(duration, position);
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs start_, which the base call has just recorded.
    delta_ = end_ - start_;
}

} // namespace engine
