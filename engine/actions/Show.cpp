/*
 * Sets the target node's visibility when the action executes.
 */
#include "engine/actions/Show.h"

#include "engine/scene/Node.h"

namespace engine {

Show* Show::create() {
    auto* action = new Show();
    action->autorelease();
    return action;
}

void Show::execute() {
    target_->setVisible(true);
}

} // namespace engine
