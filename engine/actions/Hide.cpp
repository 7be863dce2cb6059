/*
 * Clears the target node's visibility when the action executes.
 */
#include "engine/actions/Hide.h"

#include "engine/scene/Node.h"

namespace engine {

Hide* Hide::create() {
    auto* action = new Hide();
    action->autorelease();
    return action;
}

void Hide::execute() {
    target_->setVisible(false);
}

} // namespace engine
