#include "engine/actions/RepeatForever.h"

namespace engine {

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (action == nullptr) return nullptr;
    auto* repeat = new RepeatForever(action);
    repeat->autorelease();
    return repeat;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    for (;;) {
        float before = dt;
        dt = inner_->advance(dt);
        if (!inner_->isDone()) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        // A run that used no time would loop for ever within the frame.
        if (dt >= before) return;
    }
}

} // namespace engine
