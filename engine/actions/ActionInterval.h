#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// An action spread over its duration: update() gets the progress 0..1, and exactly 1 on the step that
// reaches the end, so the final value is exact. A duration of 0 finishes on its first step.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float advance(float dt) override;

    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration);

    virtual void update(float progress) = 0;

private:
    double elapsed_ = 0.0;
};

} // namespace engine
