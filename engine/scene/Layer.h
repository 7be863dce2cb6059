#pragma once

#include "engine/runtime/KeypadDelegate.h"
#include "engine/runtime/TouchDelegate.h"
#include "engine/scene/Node.h"

namespace engine {

// A window-sized node that can take touches and keys. With touch enabled, the layer registers with the
// Director's touch dispatcher while it is running, through registerWithTouchDispatcher() (by default a
// targeted delegate with the layer's touch priority, swallowing what it claims); with the key pad
// enabled it receives the back key while running.
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    bool init() override;

    void onEnter() override;
    void onExit() override;

    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool enabled);
    // Used by the default registration; changing it re-registers a running layer.
    int getTouchPriority() const { return touchPriority_; }
    void setTouchPriority(int priority);
    virtual void registerWithTouchDispatcher();

    bool isKeypadEnabled() const { return keypadEnabled_; }
    void setKeypadEnabled(bool enabled);

protected:
    Layer() = default;

private:
    void unregisterTouch();

    bool touchEnabled_ = false;
    int touchPriority_ = 0;
    bool keypadEnabled_ = false;
};

} // namespace engine
