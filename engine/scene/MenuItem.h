#pragma once

#include "engine/scene/Node.h"

#include <functional>

namespace engine {

// A button of a Menu: a node that the menu selects while a touch is on it and
// activates when the touch ends on it. Activation calls the callback with the
// item, unless the item is disabled. Items are hit tested against their content
// rectangle; the default anchor is the centre.
class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem* sender)>;

    // An item without an action: it still takes (and so swallows) touches.
    static MenuItem* create();
    static MenuItem* create(Callback callback);

    bool initWithCallback(Callback callback);
    void setCallback(Callback callback) { replaceCallback(std::move(callback)); }
    // A member of target called with the item as whatever sender type the handler
    // takes (Ref*, Node*, MenuItem*, ...). The target is not retained: it must
    // outlive the item, as a screen owning its menu does.
    template <typename T, typename Sender> void setTarget(T* target, void (T::*handler)(Sender*)) {
        replaceCallback(
            [target, handler](MenuItem* sender) { (target->*handler)(static_cast<Sender*>(sender)); });
    }

    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // The content rectangle in the parent's (the menu's) space, ignoring
    // rotation.
    Rect rect() const;
    // Whether a point in world space lies on the item's content.
    bool containsWorldPoint(const Point& worldPoint) const;

protected:
    MenuItem() = default;

private:
    void replaceCallback(Callback callback);

    Callback callback_;
    // Counts replacements, so that activate() sees whether its callback was replaced while it ran.
    unsigned callbackChanges_ = 0;
    bool enabled_ = true;
    bool selected_ = false;
};

} // namespace engine
