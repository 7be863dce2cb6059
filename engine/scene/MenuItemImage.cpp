/*
 * Turns up to two picture file names into sprites and hands them, with the callback, to the slot
 * set-up inherited from MenuItemSprite.
 */
#include "engine/scene/MenuItemImage.h"

#include "engine/scene/Sprite.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
    auto* item = new MenuItemImage();
    return finishCreate(item, item->initWithFiles(normalFile, selectedFile, std::move(callback)));
}

bool MenuItemImage::initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                                  Callback callback) {
    // An empty name skips the load and leaves its slot null; the disabled slot is left null as
    // well.
    Sprite* normal = normalFile.empty() ? nullptr : Sprite::create(normalFile);
    Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    return initWithImages(normal, selected, nullptr, std::move(callback));
}

} // namespace engine
