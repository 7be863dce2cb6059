#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Turns the node by an angle in degrees (clockwise positive) over the duration.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    void startWithTarget(Node* target) override;

private:
    RotateBy(float duration, float delta) : ActionInterval(duration), delta_(delta) {}
    void update(float progress) override;

    float delta_;
    float start_ = 0.0f;
};

} // namespace engine
