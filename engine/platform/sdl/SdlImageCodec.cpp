#include "engine/platform/sdl/SdlImageCodec.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <mutex>
#include <png.h>

namespace engine {

void SdlImageCodec::install() {
    if (!Image::hasCodec()) Image::setCodec(std::make_unique<SdlImageCodec>());
}

namespace {

struct PngSource {
    const std::uint8_t* bytes;
    std::size_t length;
    std::size_t at;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->length - source->at) png_error(png, "the file ends early");
    std::memcpy(out, source->bytes + source->at, count);
    source->at += count;
}

void pngFailed(png_structp png, png_const_charp message) {
    ENGINE_LOG("Image: %s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Straight into rgba, the one buffer the picture needs: any PNG as 8-bit RGBA, as SDL_image reads the
// pictures the game ships (8-bit RGBA, no gamma or colour chunks).
bool decodePng(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
               std::vector<std::uint8_t>& rgba) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &pngFailed, &pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{bytes, length, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        rgba.clear();
        return false;
    }
    png_set_read_fn(png, &source, &readPngBytes);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = rgba.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

bool SdlImageCodec::decode(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
                           std::vector<std::uint8_t>& rgba) {
    if (length >= 8 && png_sig_cmp(bytes, 0, 8) == 0) return decodePng(bytes, length, width, height, rgba);
    if (length > static_cast<std::size_t>(INT32_MAX)) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(length));
    if (stream == nullptr) return false;
    // Decodes come from the worker threads, and SDL_image sets its format loaders up on first use without a
    // lock: its loads go one at a time (PNGs, above, decode in parallel).
    static std::mutex imageLoads;
    std::unique_lock<std::mutex> oneAtATime(imageLoads);
    SDL_Surface* loaded = IMG_Load_RW(stream, 1);
    oneAtATime.unlock();
    if (loaded != nullptr && SDL_ISPIXELFORMAT_INDEXED(loaded->format->format)) {
        // SDL_ConvertPixels reads no palette.
        SDL_Surface* unpacked = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        loaded = unpacked;
    }
    if (loaded == nullptr) {
        ENGINE_LOG("Image: %s", IMG_GetError());
        return false;
    }
    // Converted straight into rgba, without a converted surface in between.
    rgba.resize(static_cast<std::size_t>(loaded->w) * static_cast<std::size_t>(loaded->h) * 4);
    const bool converted =
        SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels, loaded->pitch,
                          SDL_PIXELFORMAT_RGBA32, rgba.data(), loaded->w * 4) == 0;
    width = loaded->w;
    height = loaded->h;
    SDL_FreeSurface(loaded);
    if (!converted) rgba.clear();
    return converted;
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
