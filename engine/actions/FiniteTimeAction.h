#pragma once

#include "engine/actions/Action.h"

namespace engine {

// An action with a known duration in seconds, which can be a step of a sequence, spawn or repeat.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        done_ = false;
    }
    bool isDone() const override { return done_; }
    void step(float dt) final { advance(dt); }

    // Advances by dt and returns the part of dt left over when the action finished during this call
    // (0 while it still runs), so that the next step of a sequence can use it.
    virtual float advance(float dt) = 0;

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration) {}

    float duration_;
    bool done_ = false;
};

} // namespace engine
