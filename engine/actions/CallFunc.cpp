/*
 * Calls the stored function when the action executes; an empty function makes it a no-op.
 */
#include "engine/actions/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc(std::move(function));
    action->autorelease();
    return action;
}

void CallFunc::execute() {
    if (function_) function_();
}

} // namespace engine
