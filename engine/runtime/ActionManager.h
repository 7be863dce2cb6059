#pragma once

#include "engine/base/Ref.h"

#include <vector>

namespace engine {

class Action;
class Node;

// Steps every running action once per frame (the Scheduler calls update() before any game update).
// Actions run in the order they were added; one added during a frame takes its first step in the next.
// The manager retains each action until it is done or removed; a finished action gets stop() and is
// released. Targets are not retained (a node removes its actions when it is destroyed) except during
// their own action's step. Removing actions or nodes from inside a step is safe.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target. An action that is already running is left alone.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    // The first running action of the target with that tag.
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    unsigned getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);

private:
    struct Entry {
        Node* target;
        Action* action;
        bool paused;
        bool dead;
    };

    void markDead(Entry& entry);
    void compact();

    // Room reserved up front, so that running an action allocates nothing until a game runs this many.
    static constexpr std::size_t kReservedEntries = 256;
    std::vector<Entry> entries_;
    std::vector<Action*> spare_; // compact()'s list of finished actions, kept so a frame allocates none
    bool updating_ = false;
    bool hasDead_ = false;
};

} // namespace engine
