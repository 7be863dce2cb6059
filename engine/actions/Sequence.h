#pragma once

#include "engine/actions/FiniteTimeAction.h"
#include "engine/base/RefPtr.h"

#include <initializer_list>
#include <vector>

namespace engine {

// Runs its steps one after the other. Time left over when a step ends goes to the next step in the same
// frame, so the whole takes exactly the sum of its steps; instant steps run in the frame they are reached.
// Null steps are skipped, so `Sequence::create(a, b, nullptr)` reads as a list ending in null.
class Sequence : public FiniteTimeAction {
public:
    template <typename... Actions> static Sequence* create(Actions... actions) {
        return createWithList({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithList(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    // Takes up the durations of its steps again, after one was changed.
    void retime();

private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

} // namespace engine
