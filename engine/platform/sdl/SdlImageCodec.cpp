#include "engine/platform/sdl/SdlImageCodec.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>

namespace engine {

void SdlImageCodec::install() {
    if (!Image::hasCodec()) Image::setCodec(std::make_unique<SdlImageCodec>());
}

bool SdlImageCodec::decode(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
                           std::vector<std::uint8_t>& rgba) {
    if (length > static_cast<std::size_t>(INT32_MAX)) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(length));
    if (stream == nullptr) return false;
    SDL_Surface* loaded = IMG_Load_RW(stream, 1);
    if (loaded == nullptr) {
        ENGINE_LOG("Image: %s", IMG_GetError());
        return false;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) return false;
    width = converted->w;
    height = converted->h;
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    rgba.resize(rowBytes * static_cast<std::size_t>(height));
    SDL_LockSurface(converted);
    const auto* source = static_cast<const std::uint8_t*>(converted->pixels);
    for (int y = 0; y < height; ++y) {
        std::memcpy(&rgba[static_cast<std::size_t>(y) * rowBytes], source + y * converted->pitch, rowBytes);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

bool SdlImageCodec::savePng(const Image& image, const std::string& path, bool withAlpha) {
    // SDL only reads through this pointer while saving.
    void* pixels = const_cast<std::uint8_t*>(image.getData());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, image.getWidth(), image.getHeight(), 32,
                                                              image.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    if (!withAlpha) {
        // SDL_image writes a surface without an alpha channel as an RGB file.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(surface);
        if (rgb == nullptr) return false;
        surface = rgb;
    }
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) ENGINE_LOG("Image: %s", IMG_GetError());
    SDL_FreeSurface(surface);
    return saved;
}

} // namespace engine
