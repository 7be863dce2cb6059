/*
 * Turns PNG and JPEG bytes into RGBA pixels and writes images out as PNG files through the stb
 * headers, whose code is built here by the two implementation defines. install() hands Image one
 * codec; decode and savePng keep no state of their own between calls.
 */
#include "engine/platform/web/StbImageCodec.h"

#include "engine/base/Log.h"

#include <climits>
#include <cstring>

// The game ships PNGs and may meet JPEGs; the other formats would only add code to the page.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {

void StbImageCodec::install() {
    if (!Image::hasCodec()) Image::setCodec(std::make_unique<StbImageCodec>());
}

bool StbImageCodec::decode(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
                           std::vector<std::uint8_t>& rgba) {
    // stb takes the length as an int, so a longer buffer is refused before the cast.
    if (bytes == nullptr || length == 0 || length > static_cast<std::size_t>(INT_MAX)) return false;
    int w = 0;
    int h = 0;
    int channels = 0;
    // The last argument asks for four channels whatever the file holds; channels receives the
    // file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(length), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        ENGINE_LOG("Image: %s", stbi_failure_reason());
        return false;
    }
    // The outputs are written only after a successful decode, so a failed one leaves the caller's
    // values alone.
    rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    width = w;
    height = h;
    return true;
}

bool StbImageCodec::savePng(const Image& image, const std::string& path, bool withAlpha) {
    if (image.isEmpty()) return false;
    const int width = image.getWidth();
    const int height = image.getHeight();
    if (withAlpha) return stbi_write_png(path.c_str(), width, height, 4, image.getData(), width * 4) != 0;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    const std::uint8_t* in = image.getData();
    // i steps over four-byte pixels and o over three-byte ones: a 2x1 image copies bytes 0-2 and
    // 4-6 to 0-5, leaving out alpha bytes 3 and 7.
    for (std::size_t i = 0, o = 0; o < rgb.size(); i += 4, o += 3)
        std::memcpy(&rgb[o], in + i, 3);
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

} // namespace engine
