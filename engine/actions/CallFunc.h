#pragma once

#include "engine/actions/ActionInstant.h"

#include <functional>

namespace engine {

// Calls a function when reached. The callee is not retained: it must outlive the action (usually it is
// the node running it or one of its ancestors, whose clean-up stops the action).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    template <typename T> static CallFunc* create(T* target, void (T::*selector)()) {
        return create([target, selector] { (target->*selector)(); });
    }

private:
    explicit CallFunc(std::function<void()> function) : function_(std::move(function)) {}
    void execute() override;

    std::function<void()> function_;
};

} // namespace engine
