/*
 * Derives the end scale from the start scale, then lets ScaleTo interpolate.
 */
#include "engine/actions/ScaleBy.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* action = new ScaleBy(duration, factorX, factorY);
    action->autorelease();
    return action;
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // A scale of 1.5 with factor 2 ends at 3.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

} // namespace engine
