/*
 * Passes the node running the action to the stored function; an empty function is skipped.
 */
#include "engine/actions/CallFuncN.h"

namespace engine {

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    auto* action = new CallFuncN(std::move(function));
    action->autorelease();
    return action;
}

void CallFuncN::execute() {
    if (function_) function_(target_);
}

} // namespace engine
