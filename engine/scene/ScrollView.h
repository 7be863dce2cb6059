#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;

// Told when the content moves. Both calls do nothing unless overridden.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view);
    virtual void scrollViewDidZoom(ScrollView* view);
};

// A window onto a taller container, dragged vertically. The view occupies (0,
// 0, view size) in its own space (its position places that rectangle); the
// container is a child whose position is the content offset, so offset (0,
// viewHeight - contentHeight) shows the top of the content.
//
// Touch: the view claims a touch that begins inside its visible rectangle but
// does not swallow it, so items inside still see it. The content follows the
// touch only once it has moved kDragThreshold points from where it began.
// Dragged past an end, the content moves at half the speed of the finger and,
// on release, slides back to the nearest end over kBounceDuration seconds.
//
// Drawing is clipped to the view's rectangle (where the renderer can clip).
class ScrollView : public Layer {
public:
    enum class Direction { Vertical };
    static constexpr float kDragThreshold = 10.0f;
    static constexpr float kBounceDuration = 0.2f;

    // container: the content; a new empty node when null. The view keeps it as
    // its child.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);

    void registerWithTouchDispatcher() override;

    Node* getContainer() const { return container_; }
    const Size& getViewSize() const { return viewSize_; }
    void setViewSize(const Size& size);
    // The container's size; the view's own content size is its view size.
    Size getContentSizeOfContainer() const;
    void setContentSize(const Size& size) override;
    Direction getDirection() const { return Direction::Vertical; }
    void setDirection(Direction) {}

    Point getContentOffset() const;
    // Moves the content exactly there (no clamping) and stops a bounce in
    // progress.
    void setContentOffset(const Point& offset);
    // The range the vertical offset comes back to: bottom end and top end.
    float minOffsetY() const;
    float maxOffsetY() const;

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }

    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void update(float dt) override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToFrame, const Color4B& inherited) override;

    // The visible rectangle in world space.
    Rect getViewRectInWorld() const;

protected:
    ScrollView() = default;

private:
    void setOffsetY(float y);
    void startBounce();

    Node* container_ = nullptr; // child
    Size viewSize_;
    ScrollViewDelegate* delegate_ = nullptr;
    int touchId_ = -1;
    bool dragging_ = false;
    bool touchMoved_ = false;
    bool bouncing_ = false;
    float bounceFrom_ = 0.0f;
    float bounceTo_ = 0.0f;
    float bounceElapsed_ = 0.0f;
};

} // namespace engine
