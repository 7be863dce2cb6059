#include "engine/scene/MenuItem.h"

namespace engine {

MenuItem* MenuItem::create() {
    return create(nullptr);
}

MenuItem* MenuItem::create(Callback callback) {
    auto* item = new MenuItem();
    return finishCreate(item, item->initWithCallback(std::move(callback)));
}

bool MenuItem::initWithCallback(Callback callback) {
    setAnchorPoint({0.5f, 0.5f});
    replaceCallback(std::move(callback));
    return true;
}

void MenuItem::replaceCallback(Callback callback) {
    callback_ = std::move(callback);
    ++callbackChanges_;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (and with it the last reference to it) or
    // replace its callback, so it runs out of the item and is put back unless it
    // was replaced. Moved, not copied: a copy of a bound member allocates.
    RefPtr<MenuItem> keep(this);
    Callback callback = std::move(callback_);
    const unsigned changes = callbackChanges_;
    callback(this);
    if (callbackChanges_ == changes) callback_ = std::move(callback);
}

// The area in the parent's coordinates, with no scale or rotation applied: at (100, 50), sized 40
// x 20 and anchored at its centre, the origin is (80, 40).
Rect MenuItem::rect() const {
    const Size& size = getContentSize();
    const Point origin =
        getPosition() - Point(size.width * getAnchorPoint().x, size.height * getAnchorPoint().y);
    return {origin, size};
}

bool MenuItem::containsWorldPoint(const Point& worldPoint) const {
    const Point local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

} // namespace engine
