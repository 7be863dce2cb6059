/*
 * Routes each finger from down to up through a priority-sorted list of handler records. A touch
 * going down is offered along the list, and each claim is noted in the claimer's record; moves,
 * ends and cancellations then go only to records holding that claim. Handlers may add or remove
 * delegates while a loop runs, so the sorted list keeps its shape until the outermost dispatch
 * ends: removals set a flag, additions wait in a second list, and finishDispatch applies both.
 */
#include "engine/runtime/TouchDispatcher.h"

#include "engine/base/Ref.h"
#include "engine/runtime/TouchDelegate.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {
// Keeps a Ref delegate alive while its handler runs: the handler may remove and release its own layer.
class CallGuard {
public:
    // ref is null for a delegate that is not a Ref; the guard then does nothing.
    explicit CallGuard(Ref* ref) : ref_(ref) {
        if (ref_ != nullptr) ref_->retain();
    }
    ~CallGuard() {
        if (ref_ != nullptr) ref_->release();
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    Ref* ref_;
};
} // namespace

TouchDispatcher::TouchDispatcher() {
    // A touch going down or up allocates nothing; two fingers' touches are made up front.
    touches_.reserve(kSpareTouches);
    spareTouches_.reserve(kSpareTouches);
    for (int i = 0; i < 2; ++i) {
        spareTouches_.emplace_back(new Touch(0, Point()));
        spareTouches_.back()->release(); // the holder keeps the only reference
    }
}

TouchDispatcher::~TouchDispatcher() {
    for (const HandlerList* list : {&handlers_, &pending_}) {
        for (const auto& handler : *list) {
            // A dead record's delegate may already be destroyed, so its pointer is not followed.
            if (!handler->dead) handler->delegate->dispatcher_ = nullptr;
        }
    }
}

// Pending records count as registered, so adding twice within one dispatch has no effect. Dead
// ones do not, so a delegate removed during a dispatch can be added again before it ends.
TouchDispatcher::Handler* TouchDispatcher::findHandler(const TouchDelegate* delegate) const {
    for (const HandlerList* list : {&handlers_, &pending_}) {
        for (const auto& handler : *list) {
            if (!handler->dead && handler->delegate == delegate) return handler.get();
        }
    }
    return nullptr;
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    return findHandler(delegate) != nullptr;
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (delegate == nullptr || findHandler(delegate) != nullptr) return;
    // Not found here, so the delegate belongs to another dispatcher; its single back pointer
    // allows one at a time.
    if (delegate->dispatcher_ != nullptr) delegate->dispatcher_->removeDelegate(delegate);
    delegate->dispatcher_ = this;
    auto handler = std::make_unique<Handler>(
        Handler{delegate, dynamic_cast<Ref*>(delegate), priority, swallowsTouches, false, {}});
    handler->claimed.reserve(kSpareTouches);
    // Inserting now would shift the indices of a running loop, which could then call one handler
    // twice.
    if (dispatching_ > 0) {
        pending_.push_back(std::move(handler));
    } else {
        insertHandler(std::move(handler));
    }
}

void TouchDispatcher::insertHandler(std::unique_ptr<Handler> handler) {
    // Before the first of equal priority: the later delegate is served first.
    auto at = std::lower_bound(handlers_.begin(), handlers_.end(), handler->priority,
                               [](const auto& h, int priority) { return h->priority < priority; });
    // With priorities 0, 5, 5 a new 5 goes to index 1, ahead of both.
    handlers_.insert(at, std::move(handler));
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    Handler* handler = findHandler(delegate);
    if (handler == nullptr) return;
    // Only marked here: a running loop may still hold a reference to this record and reads it
    // after the handler returns.
    handler->dead = true;
    delegate->dispatcher_ = nullptr;
    if (dispatching_ == 0) finishDispatch();
}

void TouchDispatcher::removeAllDelegates() {
    for (HandlerList* list : {&handlers_, &pending_}) {
        for (auto& handler : *list) {
            if (handler->dead) continue;
            handler->dead = true;
            handler->delegate->dispatcher_ = nullptr;
        }
    }
    if (dispatching_ == 0) finishDispatch();
}

void TouchDispatcher::finishDispatch() {
    std::erase_if(handlers_, [](const auto& h) { return h->dead; });
    // Inserted in the order they were added, so among equal priorities the last one added still
    // ends up first.
    for (auto& handler : pending_) {
        if (!handler->dead) insertHandler(std::move(handler));
    }
    pending_.clear();
}

// The result points into touches_ and is valid only until that vector changes.
RefPtr<Touch>* TouchDispatcher::findTouch(int id) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t->getID() == id; });
    return it == touches_.end() ? nullptr : &*it;
}

void TouchDispatcher::touchBegan(int id, const Point& location) {
    if (RefPtr<Touch>* old = findTouch(id)) touchCancelled(id, (*old)->getLocation());
    RefPtr<Touch> touch;
    // A touch that ended and that no delegate kept is used again rather than allocated.
    auto spare = std::find_if(spareTouches_.begin(), spareTouches_.end(),
                              [](const auto& t) { return t->getReferenceCount() == 1; });
    if (spare != spareTouches_.end()) {
        touch = std::move(*spare);
        // The moved-from holder must go: the search above dereferences each spare.
        spareTouches_.erase(spare);
        touch->restart(id, location);
    } else {
        touch = RefPtr<Touch>(new Touch(id, location));
        touch->release(); // the holder keeps the only reference
    }
    touches_.push_back(touch);

    // A depth rather than a flag, because a handler may cause another dispatch; only the outermost
    // one may reshape the list.
    ++dispatching_;
    // NOLINTNEXTLINE(modernize-loop-convert): a handler may grow the list; an index survives that
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        Handler& handler = *handlers_[i];
        if (handler.dead) continue;
        bool claimed;
        {
            CallGuard guard(handler.ref);
            claimed = handler.delegate->ccTouchBegan(touch.get(), &event_);
        }
        if (!claimed) continue;
        // A delegate removed during its own call gets no claim, yet its true result still swallows
        // the touch below.
        if (!handler.dead) handler.claimed.push_back(touch.get());
        if (handler.swallows) break;
    }
    if (--dispatching_ == 0) finishDispatch();
}

void TouchDispatcher::touchMoved(int id, const Point& location) {
    dispatchFollowUp(id, location, Phase::Moved);
}

void TouchDispatcher::touchEnded(int id, const Point& location) {
    dispatchFollowUp(id, location, Phase::Ended);
}

void TouchDispatcher::touchCancelled(int id, const Point& location) {
    dispatchFollowUp(id, location, Phase::Cancelled);
}

void TouchDispatcher::dispatchFollowUp(int id, const Point& location, Phase phase) {
    RefPtr<Touch>* slot = findTouch(id);
    if (slot == nullptr) return;
    // A second reference keeps the touch alive after its slot is erased. It also raises the count
    // above one, so a touch beginning inside a handler cannot reuse this object.
    RefPtr<Touch> touch = *slot;
    touch->moveTo(location);
    if (phase != Phase::Moved) {
        // Kept for a later touch; a few at most, as many as fingers were ever down at once.
        if (spareTouches_.size() < kSpareTouches) spareTouches_.push_back(*slot);
        // Erased before the handlers run, so to them the id is already up; slot must not be used
        // after this.
        touches_.erase(touches_.begin() + (slot - touches_.data()));
    }

    ++dispatching_;
    // NOLINTNEXTLINE(modernize-loop-convert): a handler may grow the list; an index survives that
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        Handler& handler = *handlers_[i];
        if (handler.dead) continue;
        auto claim = std::find(handler.claimed.begin(), handler.claimed.end(), touch.get());
        if (claim == handler.claimed.end()) continue;
        // Claims are matched by address and touch objects are reused, so a claim left behind would
        // match a later finger. Erasing before the call also avoids using the iterator after a
        // handler has run.
        if (phase != Phase::Moved) handler.claimed.erase(claim);
        {
            CallGuard guard(handler.ref);
            switch (phase) {
            case Phase::Moved:
                handler.delegate->ccTouchMoved(touch.get(), &event_);
                break;
            case Phase::Ended:
                handler.delegate->ccTouchEnded(touch.get(), &event_);
                break;
            case Phase::Cancelled:
                handler.delegate->ccTouchCancelled(touch.get(), &event_);
                break;
            }
        }
        // touchBegan stopped at this record, so none after it holds a claim on the touch.
        if (handler.swallows) break;
    }
    if (--dispatching_ == 0) finishDispatch();
}

} // namespace engine
