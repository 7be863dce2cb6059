/*
 * Accumulates frame time and turns it into progress for update(), returning the time left over at
 * the end.
 */
#include "engine/actions/ActionInterval.h"

#include "engine/runtime/TimeEpsilon.h"

#include <algorithm>

namespace engine {

ActionInterval::ActionInterval(float duration) : FiniteTimeAction(std::max(duration, 0.0f)) {}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
}

float ActionInterval::advance(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (!timeReached(elapsed_, duration_)) {
        update(static_cast<float>(elapsed_ / duration_));
        return 0.0f;
    }
    // With a duration of 0.5, going from 0.48 to 0.58 returns about 0.08. The clamp keeps the
    // result from going negative.
    auto leftover = static_cast<float>(std::max(elapsed_ - duration_, 0.0));
    elapsed_ = duration_;
    done_ = true;
    update(1.0f);
    return leftover;
}

} // namespace engine
