#include "engine/render/Texture.h"

namespace engine {

Texture* Texture::createWithImage(Image image) {
    auto* texture = new Texture();
    if (!texture->initWithImage(std::move(image))) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool Texture::initWithImage(Image image) {
    if (image.isEmpty()) return false;
    image_ = std::move(image);
    hasAlpha_ = false;
    const std::uint8_t* data = image_.getData();
    for (std::size_t i = 3; i < image_.getDataLength(); i += 4) {
        if (data[i] != 255) {
            hasAlpha_ = true;
            break;
        }
    }
    backend_.reset();
    return true;
}

} // namespace engine
