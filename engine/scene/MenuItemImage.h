#pragma once

#include "engine/scene/MenuItemSprite.h"

#include <string>

namespace engine {

// A menu item from picture files: sprites made through Sprite::create. A picture that cannot be loaded
// is logged and left out (the item then has the size of what did load, or none).
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Callback callback = nullptr);
    template <typename T, typename Sender>
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile, T* target,
                                 void (T::*handler)(Sender*)) {
        MenuItemImage* item = create(normalFile, selectedFile);
        if (item) item->setTarget(target, handler);
        return item;
    }

    bool initWithFiles(const std::string& normalFile, const std::string& selectedFile, Callback callback);

protected:
    MenuItemImage() = default;
};

} // namespace engine
