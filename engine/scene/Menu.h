#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

#include <initializer_list>

namespace engine {

// A layer of buttons: it claims a touch that begins on one of its enabled,
// visible items and swallows it, so nothing of lower precedence sees it. The
// item under the touch shows selected while the touch is on it; releasing on an
// item activates it. A touch that begins beside every item is left to others.
//
// Touch priority: kDefaultTouchPriority unless set; lower values are served
// first (modal screens put their menus at -129, above their own -128 layers).
// The menu stands at the window centre until placed; items are its children,
// found by tag through getChildByTag.
class Menu : public Layer {
public:
    static constexpr int kDefaultTouchPriority = -128;

    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithItem(MenuItem* item) { return create({item}); }

    bool init() override;
    void registerWithTouchDispatcher() override;

    // A disabled menu claims no touch.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item being pressed, if any.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

protected:
    Menu() = default;

private:
    MenuItem* itemForTouch(const Touch* touch) const;
    bool isShown() const;

    bool enabled_ = true;
    bool tracking_ = false;
    RefPtr<MenuItem> selectedItem_; // kept while pressed: a callback may remove it
};

} // namespace engine
