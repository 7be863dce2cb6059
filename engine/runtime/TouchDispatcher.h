#pragma once

#include "engine/base/Point.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/Touch.h"

#include <memory>
#include <vector>

namespace engine {

class Ref;
class TouchDelegate;

// Hands each touch to targeted delegates in priority order: lower priority values first, and among equal
// priorities the delegate added later first. A delegate that claims a touch on "began" receives its
// moves, end and cancellation; a claiming delegate that swallows stops the touch from reaching the
// delegates after it.
//
// Changes during a dispatch are safe: a delegate removed is not called again, a delegate added takes part
// from the next touch event. Delegates are not retained, except that a delegate which is a Ref is kept
// alive for the duration of its own call.
class TouchDispatcher {
public:
    TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;
    ~TouchDispatcher();

    // Adding a delegate that is already registered changes nothing.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const TouchDelegate* delegate) const;

    // Input from the host, in design points. A second "began" for an id that is down cancels the first
    // touch; events for an id that is not down are ignored.
    void touchBegan(int id, const Point& location);
    void touchMoved(int id, const Point& location);
    void touchEnded(int id, const Point& location);
    void touchCancelled(int id, const Point& location);

private:
    static constexpr std::size_t kSpareTouches = 10;
    enum class Phase { Moved, Ended, Cancelled };
    struct Handler {
        TouchDelegate* delegate;
        Ref* ref; // the delegate as a Ref, when it is one
        int priority;
        bool swallows;
        bool dead;
        std::vector<const Touch*> claimed;
    };
    using HandlerList = std::vector<std::unique_ptr<Handler>>;

    void insertHandler(std::unique_ptr<Handler> handler);
    void dispatchFollowUp(int id, const Point& location, Phase phase);
    void finishDispatch();
    Handler* findHandler(const TouchDelegate* delegate) const;
    RefPtr<Touch>* findTouch(int id);

    HandlerList handlers_;
    HandlerList pending_;                     // added during a dispatch
    std::vector<RefPtr<Touch>> touches_;      // down now
    std::vector<RefPtr<Touch>> spareTouches_; // up, for the next touches; reused when held by nobody else
    Event event_;
    int dispatching_ = 0;
};

} // namespace engine
