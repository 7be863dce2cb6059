#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Waits for the duration and changes nothing: the pause between steps of a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    void update(float) override {}
};

} // namespace engine
