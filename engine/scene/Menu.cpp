/*
 * Turns one touch at a time into a button press. ccTouchBegan finds an item and starts tracking,
 * ccTouchMoved shifts the selection as the finger slides, and ccTouchEnded activates whatever is
 * selected, while a cancel only clears it. tracking_ can be true with no selected item, when the
 * finger has left them all.
 */
#include "engine/scene/Menu.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchDispatcher.h"

namespace engine {

Menu* Menu::create() {
    return create({});
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    auto* menu = new Menu();
    Menu* created = finishCreate(menu, menu->init());
    if (!created) return nullptr;
    // Null entries are skipped, so createWithItem(nullptr) gives an empty menu.
    for (MenuItem* item : items) {
        if (item) created->addChild(item);
    }
    return created;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2.0f, win.height / 2.0f);
    setTouchPriority(kDefaultTouchPriority);
    setTouchEnabled(true);
    return true;
}

void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

bool Menu::isShown() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// Disabled or hidden items and children of other types are passed over, so an enabled item beneath
// a disabled one can still be hit.
MenuItem* Menu::itemForTouch(const Touch* touch) const {
    // Children are drawn in order, so the last one hit is the one on top.
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() &&
            item->containsWorldPoint(touch->getLocation())) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::ccTouchBegan(Touch* touch, Event*) {
    // While one touch is tracked a second is refused, which keeps selectedItem_ tied to a single
    // finger.
    if (tracking_ || !enabled_ || !isShown()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    item->selected();
    tracking_ = true;
    return true;
}

void Menu::ccTouchMoved(Touch* touch, Event*) {
    if (!tracking_) return;
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

// Relies on the selection left by the last begin or move and does not test the position again. The
// state is cleared before activate, so a callback finds the menu ready for a new touch, and the
// local reference keeps the item alive throughout.
void Menu::ccTouchEnded(Touch*, Event*) {
    if (!tracking_) return;
    tracking_ = false;
    RefPtr<MenuItem> item = std::move(selectedItem_);
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::ccTouchCancelled(Touch*, Event*) {
    if (!tracking_) return;
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
}

void Menu::onExit() {
    // Leaving mid-press would otherwise keep the item selected and tracking_ set, and the menu
    // would refuse touches when shown again. The cancel handler uses neither argument, so nulls
    // will do.
    if (tracking_) ccTouchCancelled(nullptr, nullptr);
    Layer::onExit();
}

} // namespace engine
