#pragma once

// Small PVR pages and ".ccz" wrappers written by the tests themselves, byte by byte as the texture
// packers lay them out.
#include "engine/render/Image.h"

#include <cstdint>
#include <string>
#include <zlib.h>

namespace engine::test {

inline void putLittle(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void putBig(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Version 3: channel names ("rgba", "l", ...) and their bits, or for a compressed format names empty and
// compressedFormat its number.
inline std::string pvr3(const std::string& names, const std::string& bits, int width, int height,
                        const std::string& pixels, std::uint32_t flags = 0,
                        std::uint32_t compressedFormat = 0) {
    std::uint32_t low = compressedFormat;
    std::uint32_t high = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        low |= static_cast<std::uint32_t>(static_cast<unsigned char>(names[i])) << (8 * i);
        high |= static_cast<std::uint32_t>(static_cast<unsigned char>(bits[i])) << (8 * i);
    }
    std::string out;
    putLittle(out, 0x03525650);
    putLittle(out, flags);
    putLittle(out, low);
    putLittle(out, high);
    putLittle(out, 0); // colour space
    putLittle(out, 0); // channel type
    putLittle(out, static_cast<std::uint32_t>(height));
    putLittle(out, static_cast<std::uint32_t>(width));
    for (int i = 0; i < 4; ++i)
        putLittle(out, 1); // depth, surfaces, faces, mipmaps
    const std::string metadata = "meta";
    putLittle(out, static_cast<std::uint32_t>(metadata.size()));
    return out + metadata + pixels;
}

// The legacy version 2 header with its pixel-format number.
inline std::string pvr2(std::uint32_t format, int width, int height, const std::string& pixels) {
    std::string out;
    putLittle(out, 52);
    putLittle(out, static_cast<std::uint32_t>(height));
    putLittle(out, static_cast<std::uint32_t>(width));
    putLittle(out, 0); // mipmaps besides the top level
    putLittle(out, format);
    putLittle(out, static_cast<std::uint32_t>(pixels.size()));
    putLittle(out, 0); // bits per pixel
    for (int i = 0; i < 4; ++i)
        putLittle(out, 0); // channel masks
    putLittle(out, 0x21525650);
    putLittle(out, 1);
    return out + pixels;
}

// An RGBA8888 version 3 page of an image.
inline std::string pvr3Of(const Image& image) {
    return pvr3("rgba", std::string(4, '\x08'), image.getWidth(), image.getHeight(),
                std::string(reinterpret_cast<const char*>(image.getData()), image.getDataLength()));
}

inline std::string ccz(const std::string& bytes, std::uint32_t method = 0) {
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(length, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    packed.resize(length);
    std::string out = "CCZ!";
    putBig(out, method, 2);
    putBig(out, 2, 2); // version
    putBig(out, 0, 4);
    putBig(out, static_cast<std::uint32_t>(bytes.size()), 4);
    return out + packed;
}

} // namespace engine::test
