#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time, run by the ActionManager (Node::runAction). An action runs
// on one node at a time; it is retained by the manager while it runs and released when it is done or
// stopped. The target is not retained by the action.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to its node and resets it to its beginning; called again when it is restarted.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called once the action has finished (not when it is removed early).
    virtual void stop() {}
    virtual bool isDone() const = 0;
    // Advances by dt seconds of frame time.
    virtual void step(float dt) = 0;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;

private:
    int tag_ = kInvalidTag;
};

} // namespace engine
