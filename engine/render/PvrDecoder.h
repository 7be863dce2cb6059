#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Pages in PowerVR texture containers (".pvr"), as texture packers write them for phones: the version 3
// header and the legacy version 2 one, with the uncompressed pixel formats those tools write (RGBA8888,
// BGRA8888, RGBA4444, RGBA5551, RGB565, RGB888, A8, L8, LA88). Only the top mipmap level of the first
// surface is read. GPU-compressed formats (PVRTC, ETC, DXT, ASTC, ...) are refused by name: decoding
// them is the GPU's work on the devices that have it. Channels a format lacks read as a GPU samples them:
// colour 0 (luminance fills all three), alpha 255. Premultiplied pages are turned back to straight alpha.
class PvrDecoder {
public:
    // Larger than any page a phone can take; a bigger header is a damaged file.
    static constexpr std::uint32_t kMaxSide = 16384;

    // Whether the bytes start with either header's mark.
    static bool isPvr(std::string_view bytes);
    // Fills rgba (straight alpha, rows from the top) or answers false with reason set.
    static bool decode(std::string_view bytes, int& width, int& height, std::vector<std::uint8_t>& rgba,
                       std::string& reason);
};

} // namespace engine
