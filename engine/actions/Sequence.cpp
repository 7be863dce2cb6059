/*
 * Plays a list of steps in order, handing the time one step leaves over to the next within the
 * same call. current_ and currentStarted_ record the place in the list between frames.
 */
#include "engine/actions/Sequence.h"

#include <numeric>

namespace engine {

namespace {
float totalDuration(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    return std::accumulate(actions.begin(), actions.end(), 0.0f,
                           [](float sum, const auto& action) { return sum + action->getDuration(); });
}
} // namespace

// The base is initialised before actions_, so the durations are summed before the vector is moved
// from.
Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions)
    : FiniteTimeAction(totalDuration(actions)), actions_(std::move(actions)) {}

Sequence* Sequence::createWithList(std::initializer_list<FiniteTimeAction*> actions) {
    return createWithVector(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> steps;
    for (FiniteTimeAction* action : actions) {
        if (action != nullptr) steps.emplace_back(action);
    }
    auto* sequence = new Sequence(std::move(steps));
    sequence->autorelease();
    return sequence;
}

// Updates this sequence's own total only; a sequence or spawn containing it keeps the duration it
// computed earlier.
void Sequence::retime() {
    duration_ = totalDuration(actions_);
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

float Sequence::advance(float dt) {
    if (done_) return dt;
    while (current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_].get();
        // A step starts when it is reached, so it picks up the node as the previous steps left it.
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        // With dt 0.4 and a first step of 0.3 s, the second step receives about 0.1.
        dt = action->advance(dt);
        if (!action->isDone()) return 0.0f;
        action->stop();
        ++current_;
        currentStarted_ = false;
    }
    // An empty sequence gets here at once and returns dt whole.
    done_ = true;
    return dt;
}

} // namespace engine
