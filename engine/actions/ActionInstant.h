#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// An action that takes no time: it acts on its first step and hands the whole step on.
class ActionInstant : public FiniteTimeAction {
public:
    float advance(float dt) override {
        if (!done_) {
            done_ = true;
            execute();
        }
        return dt;
    }

protected:
    ActionInstant() : FiniteTimeAction(0.0f) {}

    virtual void execute() = 0;
};

} // namespace engine
