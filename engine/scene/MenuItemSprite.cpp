/*
 * Holds up to three child pictures and shows one of them according to the item's enabled and
 * selected state. The image setters go through replaceImage, which keeps slots and child list in
 * step. A changed slot or state then ends in updateImagesVisibility, which works out the shown
 * picture afresh.
 */
#include "engine/scene/MenuItemSprite.h"

namespace engine {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = new MenuItemSprite();
    return finishCreate(item, item->initWithImages(normal, selected, disabled, std::move(callback)));
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (image == slot) return;
    Node* old = slot;
    // Stored before the old picture is compared with the slots, so that the comparison finds only
    // its uses in the other slots.
    slot = image;
    // One picture may serve in several slots; it stays a child while any slot
    // holds it.
    if (old && old != normal_ && old != selected_ && old != disabled_) removeChild(old, true);
    if (image && image->getParent() != this) {
        addChild(image);
        image->setAnchorPoint({0.0f, 0.0f});
        image->setPosition(0.0f, 0.0f);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // Also runs when replaceImage returned early, so setting the same picture again takes over its
    // current size. A null picture makes the size zero.
    setContentSize(image ? image->getContentSize() : Size());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selected_, image);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    if (!isEnabled() && disabled_) {
        // A disabled item without a disabled picture stays on the normal one even while selected.
        shown = disabled_;
    } else if (isEnabled() && isSelected() && selected_) {
        shown = selected_;
    }
    // Hiding them all before showing one keeps a picture that fills two slots visible.
    for (Node* image : {normal_, selected_, disabled_}) {
        if (image) image->setVisible(false);
    }
    if (shown) shown->setVisible(true);
}

} // namespace engine
