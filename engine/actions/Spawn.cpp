/*
 * Starts its parts together and gives the same dt to each unfinished one, ending once none is
 * still running.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

namespace engine {

namespace {
float longestDuration(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    float longest = 0.0f;
    for (const auto& action : actions)
        longest = std::max(longest, action->getDuration());
    return longest;
}
} // namespace

// The base is initialised first, so the longest duration is read before the vector is moved from.
Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : FiniteTimeAction(longestDuration(actions)), actions_(std::move(actions)) {}

Spawn* Spawn::createWithList(std::initializer_list<FiniteTimeAction*> actions) {
    std::vector<RefPtr<FiniteTimeAction>> parts;
    for (FiniteTimeAction* action : actions) {
        if (action != nullptr) parts.emplace_back(action);
    }
    auto* spawn = new Spawn(std::move(parts));
    spawn->autorelease();
    return spawn;
}

void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    for (auto& action : actions_)
        action->startWithTarget(target);
}

float Spawn::advance(float dt) {
    if (done_) return dt;
    bool running = false;
    // Starting from dt means a spawn without parts hands the whole frame on.
    float leftover = dt;
    for (auto& action : actions_) {
        // Parts that ended in an earlier frame are already stopped and must not be advanced or
        // stopped again.
        if (action->isDone()) continue;
        float left = action->advance(dt);
        if (action->isDone()) {
            action->stop();
            // The part that finished last (least time left) decides what the spawn hands on.
            leftover = std::min(leftover, left);
        } else {
            running = true;
        }
    }
    if (running) return 0.0f;
    done_ = true;
    return leftover;
}

} // namespace engine
