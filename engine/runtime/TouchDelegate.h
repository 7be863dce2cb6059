#pragma once

namespace engine {

class Event;
class Touch;
class TouchDispatcher;

// Receives touches from the TouchDispatcher one at a time. Returning true from ccTouchBegan claims the
// touch: the delegate then receives its moves and its end or cancellation. A delegate removes itself from
// the dispatcher when it is destroyed.
class TouchDelegate {
public:
    TouchDelegate() = default;
    TouchDelegate(const TouchDelegate&) = delete;
    TouchDelegate& operator=(const TouchDelegate&) = delete;
    virtual ~TouchDelegate();

    virtual bool ccTouchBegan(Touch* touch, Event* event);
    virtual void ccTouchMoved(Touch* touch, Event* event);
    virtual void ccTouchEnded(Touch* touch, Event* event);
    virtual void ccTouchCancelled(Touch* touch, Event* event);

private:
    friend class TouchDispatcher;
    TouchDispatcher* dispatcher_ = nullptr; // where it is registered, if anywhere
};

} // namespace engine
