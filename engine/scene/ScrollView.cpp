/*
 * Scrolls a container vertically by moving it as a child and clipping what is drawn to the view. A
 * touch is held by its id from began to ended, and its moves go through setOffsetY, which shifts
 * the container and tells the delegate. Release hands over to startBounce, and update then eases
 * the offset back step by step. The container's position is the only record of the offset, and its
 * scaled height sets the limits.
 */
#include "engine/scene/ScrollView.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchDispatcher.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ScrollViewDelegate::scrollViewDidScroll(ScrollView*) {}
void ScrollViewDelegate::scrollViewDidZoom(ScrollView*) {}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    return finishCreate(view, view->initWithViewSize(viewSize, container));
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    container_ = container ? container : Node::create();
    // With the anchor ignored, the position is the container's lower-left corner, which the offset
    // arithmetic counts on.
    container_->ignoreAnchorPointForPosition(true);
    container_->setPosition(0.0f, 0.0f);
    addChild(container_);
    setViewSize(viewSize);
    setTouchEnabled(true);
    return true;
}

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    // Calls the base version, since this class's override would resize the container instead.
    Layer::setContentSize(size);
}

Size ScrollView::getContentSizeOfContainer() const {
    return container_->getContentSize();
}

void ScrollView::setContentSize(const Size& size) {
    // Layer::init sets the window size before the container exists.
    if (!container_) {
        Layer::setContentSize(size);
        return;
    }
    container_->setContentSize(size);
}

Point ScrollView::getContentOffset() const {
    return container_->getPosition();
}

float ScrollView::maxOffsetY() const {
    // Content 1000 high in a view of 300 gives a range of -700 to 0; content 200 high gives 100
    // for both ends, so it rests against the top.
    return std::max(0.0f, viewSize_.height - container_->getContentSize().height * container_->getScaleY());
}

float ScrollView::minOffsetY() const {
    return viewSize_.height - container_->getContentSize().height * container_->getScaleY();
}

void ScrollView::setContentOffset(const Point& offset) {
    bouncing_ = false;
    setOffsetY(offset.y);
}

void ScrollView::setOffsetY(float y) {
    if (y == container_->getPositionY()) return;
    container_->setPosition(0.0f, y);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

Rect ScrollView::getViewRectInWorld() const {
    return nodeToWorldTransform().apply(Rect(0.0f, 0.0f, viewSize_.width, viewSize_.height));
}

bool ScrollView::ccTouchBegan(Touch* touch, Event*) {
    // One touch at a time: others are refused while an id is held.
    if (touchId_ >= 0 || !isVisible() || !getViewRectInWorld().containsPoint(touch->getLocation()))
        return false;
    touchId_ = touch->getID();
    dragging_ = true;
    touchMoved_ = false;
    // A new touch catches sliding content; update unschedules itself on its next call.
    bouncing_ = false;
    return true;
}

void ScrollView::ccTouchMoved(Touch* touch, Event*) {
    if (touch->getID() != touchId_) return;
    if (!touchMoved_) {
        if (std::fabs(touch->getLocation().y - touch->getStartLocation().y) < kDragThreshold) return;
        touchMoved_ = true;
        // The content starts from where it was: the travel below the threshold is
        // not applied.
        return;
    }
    float dy = touch->getDelta().y;
    const float y = container_->getPositionY();
    // The whole step is halved when it would land outside the range: from 0 with a maximum of 0, a
    // move of 8 gives 4.
    if (y + dy > maxOffsetY() || y + dy < minOffsetY()) dy *= 0.5f;
    setOffsetY(y + dy);
}

void ScrollView::ccTouchEnded(Touch* touch, Event*) {
    if (touch->getID() != touchId_) return;
    touchId_ = -1;
    dragging_ = false;
    startBounce();
}

void ScrollView::ccTouchCancelled(Touch* touch, Event* event) {
    ccTouchEnded(touch, event);
}

void ScrollView::startBounce() {
    const float y = container_->getPositionY();
    // std::clamp needs a low bound no greater than the high one, which the inner max ensures.
    const float target = std::clamp(y, minOffsetY(), std::max(minOffsetY(), maxOffsetY()));
    if (target == y) return;
    bouncing_ = true;
    bounceFrom_ = y;
    bounceTo_ = target;
    bounceElapsed_ = 0.0f;
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    if (!bouncing_) {
        unscheduleUpdate();
        return;
    }
    bounceElapsed_ += dt;
    const float t = std::min(1.0f, bounceElapsed_ / kBounceDuration);
    // Ease out: fast at first, settling at the end.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    // Halfway through the time eased is 0.75, so three quarters of the way is covered.
    setOffsetY(bounceFrom_ + (bounceTo_ - bounceFrom_) * eased);
    if (t >= 1.0f) {
        bouncing_ = false;
        unscheduleUpdate();
    }
}

void ScrollView::onExit() {
    // An id left set would make ccTouchBegan refuse later touches.
    touchId_ = -1;
    dragging_ = false;
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToFrame, const Color4B& inherited) {
    if (!isVisible()) return;
    const AffineTransform toFrame = nodeToParentTransform().concat(parentToFrame);
    renderer.pushClip(toFrame.apply(Rect{Point{}, viewSize_}));
    // toFrame serves the clip alone; the base visit starts again from the parent's transform.
    Layer::visit(renderer, parentToFrame, inherited);
    renderer.popClip();
}

} // namespace engine
