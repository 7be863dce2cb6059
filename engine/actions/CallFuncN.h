#pragma once

#include "engine/actions/ActionInstant.h"

#include <functional>

namespace engine {

// Calls a function with the node running the action when reached. As with CallFunc, the callee is not
// retained.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    template <typename T> static CallFuncN* create(T* target, void (T::*selector)(Node*)) {
        return create([target, selector](Node* node) { (target->*selector)(node); });
    }

private:
    explicit CallFuncN(std::function<void(Node*)> function) : function_(std::move(function)) {}
    void execute() override;

    std::function<void(Node*)> function_;
};

} // namespace engine
