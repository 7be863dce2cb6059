/*
 * Ties a window-sized node's touch and key registrations to its time in the running scene. The
 * enabled flags hold the wish, and the dispatchers are touched only while the layer runs: onEnter
 * registers what is enabled, onExit removes it, and the setters act at once on a running layer.
 */
#include "engine/scene/Layer.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/TouchDispatcher.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    return finishCreate(layer, layer->init());
}

bool Layer::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregisterTouch();
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

// Virtual, so a subclass can register differently; onEnter and both touch setters come through
// here. The removal in unregisterTouch is not virtual and takes out this same delegate.
void Layer::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, true);
}

void Layer::unregisterTouch() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // Before the layer runs, storing the flag is enough, since onEnter reads it.
    if (!isRunning()) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        unregisterTouch();
    }
}

void Layer::setTouchPriority(int priority) {
    if (priority == touchPriority_) return;
    touchPriority_ = priority;
    // Going from 0 to -1 on a running, touch-enabled layer removes it and adds it again at -1; in
    // other cases the value just waits for the next registration.
    if (touchEnabled_ && isRunning()) {
        unregisterTouch();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    KeypadDispatcher* keypad = Director::getInstance()->getKeypadDispatcher();
    if (enabled) {
        keypad->addDelegate(this);
    } else {
        keypad->removeDelegate(this);
    }
}

} // namespace engine
