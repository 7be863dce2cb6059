/*
 * Keeps observers, normally in a shared instance made on first use, and calls the matching
 * handlers when a name is posted. Removal marks observers dead, and compact() takes them out once
 * no post is running. A post can therefore walk the list by index while its handlers add, remove
 * or post again.
 */
#include "engine/runtime/NotificationCenter.h"

#include <algorithm>

namespace engine {

namespace {
NotificationCenter*& instanceSlot() {
    static NotificationCenter* instance = nullptr;
    return instance;
}
} // namespace

NotificationCenter* NotificationCenter::getInstance() {
    NotificationCenter*& instance = instanceSlot();
    if (instance == nullptr) instance = new NotificationCenter();
    return instance;
}

void NotificationCenter::destroyInstance() {
    NotificationCenter*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

void NotificationCenter::addObserver(Ref* target, Handler handler, std::string_view name, Ref* object) {
    // The filter object is not compared: adding the same target and name with another object or
    // handler leaves the first observer unchanged.
    for (const auto& observer : observers_) {
        if (!observer->dead && observer->target == target && observer->name == name) return;
    }
    observers_.push_back(
        std::make_unique<Observer>(Observer{target, std::string(name), std::move(handler), object, false}));
}

void NotificationCenter::removeObserver(const Ref* target, std::string_view name) {
    for (auto& observer : observers_) {
        if (observer->target == target && observer->name == name) observer->dead = true;
    }
    compact();
}

int NotificationCenter::removeAllObservers(const Ref* target) {
    int removed = 0;
    for (auto& observer : observers_) {
        if (observer->dead || observer->target != target) continue;
        observer->dead = true;
        ++removed;
    }
    compact();
    return removed;
}

void NotificationCenter::compact() {
    // A handler that is running must not be destroyed under it.
    if (posting_ > 0) return;
    // Destroying a handler may run destructors of its captures that remove observers in turn, so
    // the dead ones are moved out first and destroyed on return, when the list is whole again.
    // With live A, dead B and live C, the list becomes A, C and doomed holds B.
    std::vector<std::unique_ptr<Observer>> doomed;
    auto keep =
        std::stable_partition(observers_.begin(), observers_.end(), [](const auto& o) { return !o->dead; });
    std::move(keep, observers_.end(), std::back_inserter(doomed));
    observers_.erase(keep, observers_.end());
}

void NotificationCenter::postNotification(std::string_view name, Ref* object) {
    ++posting_;
    // Observers are held by pointer, so additions during a handler never move the one running.
    // NOLINTNEXTLINE(modernize-loop-convert): a handler may grow the list; an index survives that
    for (std::size_t i = 0, n = observers_.size(); i < n; ++i) {
        Observer& observer = *observers_[i];
        if (observer.dead || observer.name != name) continue;
        if (observer.object != nullptr && observer.object != object) continue;
        observer.handler(object);
    }
    --posting_;
    compact();
}

} // namespace engine
