#include "engine/runtime/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

ActionManager::ActionManager() {
    entries_.reserve(kReservedEntries);
    spare_.reserve(kReservedEntries);
}

ActionManager::~ActionManager() {
    for (Entry& entry : entries_)
        entry.dead = true;
    hasDead_ = true;
    compact();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) return;
    for (const Entry& entry : entries_) {
        // Dead entries do not count, so an action removed earlier in the same update() can be
        // added again at once.
        if (entry.action == action && !entry.dead) {
            ENGINE_LOG("ActionManager: action already running, not added again");
            return;
        }
    }
    action->retain();
    // Appending is safe during update(): the walk indexes the list and stops at its old length.
    entries_.push_back({target, action, paused, false});
    // The entry is already listed, so a lookup made while the action starts finds it.
    action->startWithTarget(target);
}

void ActionManager::markDead(Entry& entry) {
    entry.dead = true;
    hasDead_ = true;
}

void ActionManager::removeAction(Action* action) {
    for (Entry& entry : entries_) {
        if (entry.action == action && !entry.dead) markDead(entry);
    }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (Entry& entry : entries_) {
        if (!entry.dead && entry.target == target && entry.action->getTag() == tag) {
            markDead(entry);
            break;
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    for (Entry& entry : entries_) {
        if (!entry.dead && entry.target == target) markDead(entry);
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    for (Entry& entry : entries_)
        markDead(entry);
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& entry : entries_) {
        if (!entry.dead && entry.target == target && entry.action->getTag() == tag) return entry.action;
    }
    return nullptr;
}

unsigned ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    unsigned count = 0;
    for (const Entry& entry : entries_) {
        if (!entry.dead && entry.target == target) ++count;
    }
    return count;
}

void ActionManager::pauseTarget(const Node* target) {
    for (Entry& entry : entries_) {
        // Touches only entries present now; an action added later follows its own paused argument.
        if (entry.target == target) entry.paused = true;
    }
}

void ActionManager::resumeTarget(const Node* target) {
    for (Entry& entry : entries_) {
        if (entry.target == target) entry.paused = false;
    }
}

void ActionManager::compact() {
    if (!hasDead_) return;
    // Cleared before the releases, so that a removal made by a destructor sets it again and gets
    // its own pass.
    hasDead_ = false;
    // The spare list is lent out while in use: a release below may come back here and takes a new one.
    std::vector<Action*> released;
    released.swap(spare_);
    std::erase_if(entries_, [&released](const Entry& entry) {
        if (entry.dead) released.push_back(entry.action);
        return entry.dead;
    });
    // Released only now: an action's destructor may destroy nodes, which come back here.
    for (Action* action : released)
        action->release();
    released.clear();
    // A nested call may have left its own list in spare_; the roomier of the two is kept.
    if (released.capacity() > spare_.capacity()) released.swap(spare_);
}

void ActionManager::update(float dt) {
    updating_ = true;
    // NOLINTNEXTLINE(modernize-loop-convert): a step may grow the list; an index survives that
    for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
        if (entries_[i].dead || entries_[i].paused) continue;
        // Copies: a step may append entries and move the list.
        Node* target = entries_[i].target;
        Action* action = entries_[i].action;
        target->retain();
        action->retain();
        action->step(dt);
        // Read again by index, because the step may have moved the list or removed this very
        // action, which then gets no stop().
        if (!entries_[i].dead && action->isDone()) {
            action->stop();
            markDead(entries_[i]);
        }
        // The references taken above last until here, so isDone() and stop() work on live objects
        // even if the step dropped the others.
        action->release();
        target->release();
    }
    // Cleared first, so that removals caused by the releases in compact() are compacted at once.
    updating_ = false;
    compact();
}

} // namespace engine
