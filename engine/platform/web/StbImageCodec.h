#pragma once

#include "engine/render/Image.h"

namespace engine {

// PNG and JPEG decoding and PNG saving through the stb headers: no library to link, so it serves the
// browser build, where SDL_image and libpng are not at hand. Decodes to the same pixels as SdlImageCodec.
// Safe to call from several threads at once.
class StbImageCodec : public Image::Codec {
public:
    // Makes this the process-wide codec unless one is installed already.
    static void install();

    bool decode(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
                std::vector<std::uint8_t>& rgba) override;
    bool savePng(const Image& image, const std::string& path, bool withAlpha) override;
};

} // namespace engine
