#include "engine/runtime/Scheduler.h"

#include "engine/runtime/TimeEpsilon.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace engine {

Scheduler::Scheduler() {
    for (EntryList* list : {&updates_, &pendingUpdates_, &timers_, &retired_, &spare_})
        list->reserve(kReservedEntries);
    for (std::size_t i = 0; i < kReservedEntries; ++i)
        spare_.push_back(newEntry());
}

std::unique_ptr<Scheduler::Entry> Scheduler::newEntry() {
    auto entry = std::make_unique<Entry>();
    // Room for a selector's key, so that scheduling one copies it into place.
    entry->key.reserve(kKeyRoom);
    return entry;
}

Scheduler::~Scheduler() = default;

Scheduler::Entry* Scheduler::findTimer(const Ref* target, std::string_view key) const {
    for (const auto& entry : timers_) {
        if (!entry->dead && entry->target == target && entry->key == key) return entry.get();
    }
    return nullptr;
}

std::unique_ptr<Scheduler::Entry> Scheduler::takeEntry() {
    if (spare_.empty()) return newEntry();
    std::unique_ptr<Entry> entry = std::move(spare_.back());
    spare_.pop_back();
    std::string key = std::move(entry->key);
    key.clear();
    *entry = Entry{};
    entry->key = std::move(key);
    return entry;
}

void Scheduler::schedule(Ref* target, std::string_view key, Callback callback, float interval,
                         unsigned repeat, float delay, bool paused) {
    scheduleEntry(target, key, std::move(callback), MemberCall{}, interval, repeat, delay, paused);
}

void Scheduler::scheduleEntry(Ref* target, std::string_view key, Callback callback, const MemberCall& member,
                              float interval, unsigned repeat, float delay, bool paused) {
    assert(target != nullptr && !key.empty());
    if (Entry* existing = findTimer(target, key)) {
        // Replaced rather than edited: the old callback may be the one running right now.
        existing->dead = true;
        if (!updating_) compact(timers_);
    }
    std::unique_ptr<Entry> entry = takeEntry();
    entry->target = target;
    entry->key = key;
    entry->callback = std::move(callback);
    entry->member = member;
    entry->interval = std::max(interval, 0.0f);
    entry->delay = std::max(delay, 0.0f);
    entry->repeat = repeat;
    entry->paused = paused;
    timers_.push_back(std::move(entry));
}

void Scheduler::unschedule(Ref* target, std::string_view key) {
    removeEntries(timers_, target, key, false);
}

bool Scheduler::isScheduled(const Ref* target, std::string_view key) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::insertUpdate(std::unique_ptr<Entry> entry) {
    auto at = std::upper_bound(updates_.begin(), updates_.end(), entry->priority,
                               [](int priority, const auto& e) { return priority < e->priority; });
    updates_.insert(at, std::move(entry));
}

void Scheduler::scheduleUpdate(Ref* target, int priority, Callback callback, bool paused) {
    assert(target != nullptr);
    unscheduleUpdate(target);
    std::unique_ptr<Entry> entry = takeEntry();
    entry->target = target;
    entry->callback = std::move(callback);
    entry->priority = priority;
    entry->paused = paused;
    // Inserting into the sorted list would shift the entries being walked.
    if (updating_) {
        pendingUpdates_.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    removeEntries(updates_, target, {}, true);
    removeEntries(pendingUpdates_, target, {}, true);
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    unscheduleUpdate(target);
    removeEntries(timers_, target, {}, true);
}

void Scheduler::unscheduleAll() {
    for (EntryList* list : {&updates_, &pendingUpdates_, &timers_}) {
        for (auto& entry : *list)
            entry->dead = true;
        if (!updating_) compact(*list);
    }
}

void Scheduler::removeEntries(EntryList& list, const Ref* target, std::string_view key, bool anyKey) {
    bool removed = false;
    for (auto& entry : list) {
        if (!entry->dead && entry->target == target && (anyKey || entry->key == key)) {
            entry->dead = true;
            removed = true;
        }
    }
    if (removed && !updating_) compact(list);
}

void Scheduler::compact(EntryList& list) {
    // The live entries move up in order; the dead ones end behind them.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]->dead) std::swap(list[kept++], list[i]);
    }
    if (kept == list.size()) return;
    for (std::size_t i = kept; i < list.size(); ++i)
        retired_.push_back(std::move(list[i]));
    list.resize(kept);
    // Callbacks destroyed only once the list is consistent again: a callback's captures may own nodes
    // whose destructors unschedule themselves (and so come back here).
    if (retiring_) return;
    retiring_ = true;
    while (!retired_.empty()) {
        std::unique_ptr<Entry> entry = std::move(retired_.back());
        retired_.pop_back();
        entry->callback = nullptr;
        spare_.push_back(std::move(entry));
    }
    retiring_ = false;
}

void Scheduler::pauseTarget(Ref* target) {
    for (EntryList* list : {&updates_, &pendingUpdates_, &timers_}) {
        for (auto& entry : *list) {
            if (entry->target == target) entry->paused = true;
        }
    }
}

void Scheduler::resumeTarget(Ref* target) {
    for (EntryList* list : {&updates_, &pendingUpdates_, &timers_}) {
        for (auto& entry : *list) {
            if (entry->target == target) entry->paused = false;
        }
    }
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    for (const EntryList* list : {&updates_, &pendingUpdates_, &timers_}) {
        for (const auto& entry : *list) {
            if (!entry->dead && entry->target == target) return entry->paused;
        }
    }
    return false;
}

void Scheduler::call(Entry& entry, float dt) {
    // The callback may remove its own target; it stays alive until the call returns.
    Ref* target = entry.target;
    target->retain();
    if (entry.member.invoke != nullptr)
        entry.member.invoke(target, entry.member.selector, dt);
    else
        entry.callback(dt);
    target->release();
}

void Scheduler::update(float dt) {
    assert(!updating_ && "Scheduler::update is not reentrant");
    updating_ = true;
    // Counted now: a timer scheduled by an update below waits for the next frame too.
    const std::size_t timerCount = timers_.size();

    // Entries are held by pointer, so the lists may grow during a callback without moving a running one.
    // NOLINTNEXTLINE(modernize-loop-convert): a callback may grow the list; an index survives that
    for (std::size_t i = 0, n = updates_.size(); i < n; ++i) {
        Entry& entry = *updates_[i];
        if (!entry.dead && !entry.paused) call(entry, dt);
    }

    for (std::size_t i = 0; i < timerCount; ++i) {
        Entry& entry = *timers_[i];
        if (entry.dead || entry.paused) continue;
        entry.elapsed += dt;
        float due = entry.calls == 0 && entry.delay > 0.0f ? entry.delay : entry.interval;
        if (!timeReached(entry.elapsed, due)) continue;
        auto elapsed = static_cast<float>(entry.elapsed);
        entry.elapsed = 0.0;
        ++entry.calls;
        // Marked before the call so that the callback can schedule the same key afresh.
        if (entry.repeat != kRepeatForever && entry.calls > entry.repeat) entry.dead = true;
        call(entry, elapsed);
    }

    updating_ = false;
    compact(updates_);
    compact(timers_);
    compact(pendingUpdates_);
    for (auto& entry : pendingUpdates_)
        insertUpdate(std::move(entry));
    pendingUpdates_.clear();
}

} // namespace engine
