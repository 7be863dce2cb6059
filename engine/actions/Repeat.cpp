/*
 * Runs the inner action times_ times, feeding each run's leftover time into the next and returning
 * what the last one leaves.
 */
#include "engine/actions/Repeat.h"

namespace engine {

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : FiniteTimeAction(action->getDuration() * static_cast<float>(times)), inner_(action), times_(times) {}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (action == nullptr) return nullptr;
    auto* repeat = new Repeat(action, times);
    repeat->autorelease();
    return repeat;
}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    completed_ = 0;
    // With zero times the inner action never starts, and advance finishes at once with dt
    // untouched.
    if (times_ > 0) inner_->startWithTarget(target);
}

float Repeat::advance(float dt) {
    if (done_) return dt;
    while (completed_ < times_) {
        dt = inner_->advance(dt);
        if (!inner_->isDone()) return 0.0f;
        inner_->stop();
        // No restart after the last run, so the inner action stays stopped.
        if (++completed_ < times_) inner_->startWithTarget(target_);
    }
    done_ = true;
    return dt;
}

} // namespace engine
