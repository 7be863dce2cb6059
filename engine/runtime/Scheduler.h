#pragma once

#include "engine/base/Ref.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// Runs per-frame updates and interval callbacks for targets, once per Director step.
//
// Timing: a callback accumulates frame time and fires when the accumulated time reaches its interval
// (or, the first time, its delay when one is given), at most once per frame; the accumulator then
// restarts at 0. So an interval shorter than a frame fires every frame. `repeat` N means N + 1 calls in
// all; kRepeatForever never stops by itself.
//
// Order within a frame: updates by priority (lower first; equal priorities in the order scheduled),
// then interval callbacks in the order scheduled. Something scheduled during a frame starts with the
// next frame. Scheduling, unscheduling and destroying targets from inside a callback are safe: an entry
// removed during the frame is not called again.
//
// Targets are not retained while scheduled (the node's destructor unschedules it); a target is kept
// alive for the duration of its own callback.
class Scheduler : public Ref {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = UINT_MAX;
    // Reserved for the engine's own updates (actions), which run before any game update.
    static constexpr int kPrioritySystem = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Scheduling a key the target already has restarts it with the new interval, repeat and delay.
    void schedule(Ref* target, std::string_view key, Callback callback, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.0f, bool paused = false);
    // The selector is kept in the entry, not in a callback object of its own.
    template <typename T>
    void schedule(T* target, void (T::*selector)(float), float interval, unsigned repeat = kRepeatForever,
                  float delay = 0.0f, bool paused = false) {
        static_assert(sizeof selector <= sizeof(MemberCall::selector));
        MemberCall member;
        std::memcpy(member.selector, &selector, sizeof selector);
        member.invoke = [](Ref* t, const unsigned char* bytes, float dt) {
            void (T::*sel)(float);
            std::memcpy(&sel, bytes, sizeof sel);
            (static_cast<T*>(t)->*sel)(dt);
        };
        scheduleEntry(target, selectorKey(selector), Callback(), member, interval, repeat, delay, paused);
    }
    void unschedule(Ref* target, std::string_view key);
    template <typename T> void unschedule(T* target, void (T::*selector)(float)) {
        unschedule(target, selectorKey(selector));
    }
    bool isScheduled(const Ref* target, std::string_view key) const;
    template <typename T> bool isScheduled(const T* target, void (T::*selector)(float)) const {
        return isScheduled(target, selectorKey(selector));
    }

    // One per-frame update per target; scheduling again replaces it.
    void scheduleUpdate(Ref* target, int priority, Callback callback, bool paused = false);
    void unscheduleUpdate(Ref* target);

    // Both kinds, for one target or for all.
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    // A paused target's callbacks neither run nor accumulate time.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    void update(float dt);

    // The key a member-function selector is scheduled under; stable for one selector. Held in place, so
    // naming a selector allocates nothing.
    template <std::size_t N> struct SelectorKey {
        char bytes[N] = {};
        operator std::string_view() const { return {bytes, N}; }
    };
    template <typename M> static SelectorKey<1 + sizeof(M)> selectorKey(M selector) {
        static_assert(std::is_member_function_pointer_v<M>);
        SelectorKey<1 + sizeof(M)> key;
        std::memcpy(key.bytes + 1, &selector, sizeof selector);
        return key;
    }

private:
    // A member-function selector and the function that calls it on the target.
    struct MemberCall {
        void (*invoke)(Ref* target, const unsigned char* selector, float dt) = nullptr;
        alignas(std::max_align_t) unsigned char selector[2 * sizeof(void*)] = {};
    };
    struct Entry {
        Ref* target = nullptr;
        std::string key;   // empty for per-frame updates
        Callback callback; // unless member.invoke is set
        MemberCall member;
        float interval = 0.0f;
        float delay = 0.0f;
        unsigned repeat = kRepeatForever;
        unsigned calls = 0;
        int priority = 0;
        double elapsed = 0.0;
        bool paused = false;
        bool dead = false;
    };
    using EntryList = std::vector<std::unique_ptr<Entry>>;

    void scheduleEntry(Ref* target, std::string_view key, Callback callback, const MemberCall& member,
                       float interval, unsigned repeat, float delay, bool paused);
    Entry* findTimer(const Ref* target, std::string_view key) const;
    // A spare entry when there is one (its key's buffer kept), else a new one.
    std::unique_ptr<Entry> takeEntry();
    static std::unique_ptr<Entry> newEntry();
    void insertUpdate(std::unique_ptr<Entry> entry);
    void removeEntries(EntryList& list, const Ref* target, std::string_view key, bool anyKey);
    void compact(EntryList& list);
    static void call(Entry& entry, float dt);

    EntryList updates_;
    EntryList pendingUpdates_; // scheduled while updating; sorted in afterwards
    EntryList timers_;
    EntryList retired_; // removed, callbacks not yet destroyed
    EntryList spare_;   // callbacks destroyed, ready to be scheduled again
    bool retiring_ = false;
    // Entries made up front, and room in every list for as many: the frames of a game schedule and
    // unschedule without allocating.
    static constexpr std::size_t kReservedEntries = 128;
    static constexpr std::size_t kKeyRoom = 32;
    bool updating_ = false;
};

} // namespace engine
