#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Turns the node to an angle in degrees over the duration, the short way round (at most 180 degrees).
// The node's angle is first brought into (-360, 360), so the result may differ from the start by turns.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    void update(float progress) override;

    float end_;
    float start_ = 0.0f;
    float delta_ = 0.0f;
};

} // namespace engine
