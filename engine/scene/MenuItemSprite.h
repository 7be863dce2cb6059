#pragma once

#include "engine/scene/MenuItem.h"

namespace engine {

// A menu item shown by pictures: the normal one, the selected one while a touch
// is on it, the disabled one while disabled (each falls back to the normal
// picture when absent). The pictures become children at the item's lower-left
// corner; the item takes the normal picture's size. Colour and opacity set on
// the item cascade into the pictures and any label added to it.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected = nullptr, Node* disabled = nullptr,
                                  Callback callback = nullptr);
    template <typename T, typename Sender>
    static MenuItemSprite* create(Node* normal, Node* selected, T* target, void (T::*handler)(Sender*)) {
        MenuItemSprite* item = create(normal, selected);
        if (item) item->setTarget(target, handler);
        return item;
    }

    bool initWithImages(Node* normal, Node* selected, Node* disabled, Callback callback);

    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_; }
    Node* getDisabledImage() const { return disabled_; }
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;

private:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* normal_ = nullptr; // children, kept alive by the item
    Node* selected_ = nullptr;
    Node* disabled_ = nullptr;
};

} // namespace engine
