/*
 * Keeps a list of key delegates and calls the live ones when a back or menu key arrives. Delegate
 * and dispatcher refer to each other, so adding and removing change both sides. While a walk is
 * running, removal only marks an entry dead; the outermost dispatch erases the marked ones at its
 * end.
 */
#include "engine/runtime/KeypadDispatcher.h"

#include "engine/base/Ref.h"
#include "engine/runtime/KeypadDelegate.h"

#include <algorithm>

namespace engine {

KeypadDispatcher::~KeypadDispatcher() {
    for (const Entry& entry : entries_) {
        if (!entry.dead) entry.delegate->dispatcher_ = nullptr;
    }
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [delegate](const Entry& e) { return !e.dead && e.delegate == delegate; });
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (delegate == nullptr || isRegistered(delegate)) return;
    // A delegate has one back pointer, so the former dispatcher must drop its entry before that
    // pointer is overwritten.
    if (delegate->dispatcher_ != nullptr) delegate->dispatcher_->removeDelegate(delegate);
    delegate->dispatcher_ = this;
    entries_.push_back({delegate, dynamic_cast<Ref*>(delegate), false});
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (Entry& entry : entries_) {
        if (entry.dead || entry.delegate != delegate) continue;
        entry.dead = true;
        delegate->dispatcher_ = nullptr;
    }
    if (dispatching_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

void KeypadDispatcher::dispatchBackClicked() {
    dispatch(&KeypadDelegate::keyBackClicked);
}

void KeypadDispatcher::dispatchMenuClicked() {
    dispatch(&KeypadDelegate::keyMenuClicked);
}

void KeypadDispatcher::dispatch(void (KeypadDelegate::*key)()) {
    ++dispatching_;
    // Entries added during the walk lie beyond its end; the list is indexed, never held by reference.
    // NOLINTNEXTLINE(modernize-loop-convert): a handler may grow the list; an index survives that
    for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
        if (entries_[i].dead) continue;
        KeypadDelegate* delegate = entries_[i].delegate;
        Ref* ref = entries_[i].ref;
        if (ref != nullptr) ref->retain();
        (delegate->*key)();
        if (ref != nullptr) ref->release();
    }
    // A key dispatched from inside a handler takes the count through 1, 2, 1, 0; erasing only at 0
    // keeps the outer walk's indexes valid.
    if (--dispatching_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

} // namespace engine
