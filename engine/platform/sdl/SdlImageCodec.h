#pragma once

#include "engine/render/Image.h"

namespace engine {

// Image decoding (PNG, JPEG) and PNG saving through SDL_image.
class SdlImageCodec : public Image::Codec {
public:
    // Makes this the process-wide codec unless one is installed already.
    static void install();

    bool decode(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
                std::vector<std::uint8_t>& rgba) override;
    bool savePng(const Image& image, const std::string& path, bool withAlpha) override;
};

} // namespace engine
