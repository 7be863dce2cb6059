/*
 * Reads .pvr files with either of two headers into RGBA. isPvr tells by the tags whether bytes
 * belong here; decode then reduces either header to the same values: a Layout, the size, the
 * offset of the pixels and whether they are premultiplied. Checks of format, size and length
 * follow in that order, and convert, which checks nothing itself, runs only after them. Formats
 * compressed for the GPU are refused by name in reason.
 */
#include "engine/render/PvrDecoder.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace engine {

namespace {

constexpr std::size_t kHeaderLength = 52;
constexpr std::uint32_t kVersion3 = 0x03525650; // "PVR\3" read little-endian
// The same four bytes in reverse, which is what littleEndian returns for a header written
// big-endian.
constexpr std::uint32_t kVersion3Swapped = 0x50565203;
constexpr std::uint32_t kLegacyTag = 0x21525650; // "PVR!"
constexpr std::size_t kLegacyTagAt = 44;
constexpr std::uint32_t kPremultipliedFlag = 0x02;

// The callers make sure that four bytes follow at. It starts from the last one: 50 56 52 03 gives
// 0x03525650. The unsigned char cast keeps a byte of 0x80 or more from being sign-extended over
// the higher bits.
std::uint32_t littleEndian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Channels in the order a format names them ('r', 'g', 'b', 'a' or 'l' for luminance) with their bits.
// Eight bits each: one byte per channel in that order. Fewer: one little-endian 16-bit word per pixel,
// the first channel in its highest bits.
struct Layout {
    std::array<char, 4> names{};
    std::array<int, 4> bits{};
    int channels = 0;
};

// names has at most four letters, the size of the arrays. Its end sets the channel count, so for
// "rgb" the fourth entry of bits is ignored.
Layout layoutOf(const char* names, std::array<int, 4> bits) {
    Layout layout;
    for (; names[layout.channels] != '\0'; ++layout.channels) {
        layout.names[static_cast<std::size_t>(layout.channels)] = names[layout.channels];
        layout.bits[static_cast<std::size_t>(layout.channels)] =
            bits[static_cast<std::size_t>(layout.channels)];
    }
    return layout;
}

std::string describe(const Layout& layout) {
    std::string text;
    for (int i = 0; i < layout.channels; ++i)
        text += layout.names[static_cast<std::size_t>(i)];
    for (int i = 0; i < layout.channels; ++i)
        text += std::to_string(layout.bits[static_cast<std::size_t>(i)]);
    return text;
}

bool allBytes(const Layout& layout) {
    for (int i = 0; i < layout.channels; ++i) {
        if (layout.bits[static_cast<std::size_t>(i)] != 8) return false;
    }
    return true;
}

// Bytes per pixel of a layout we can read; 0 otherwise.
int bytesPerPixel(const Layout& layout) {
    if (layout.channels == 0) return 0;
    int total = 0;
    for (int i = 0; i < layout.channels; ++i) {
        const int bits = layout.bits[static_cast<std::size_t>(i)];
        const char name = layout.names[static_cast<std::size_t>(i)];
        // widen divides by (1 << bits) - 1, so 0 bits must not pass, and its result has room for
        // 8.
        if (bits < 1 || bits > 8 || (name != 'r' && name != 'g' && name != 'b' && name != 'a' && name != 'l'))
            return 0;
        total += bits;
    }
    // An la layout of 8 and 8 bits also adds up to 16, but is settled here as two separate bytes.
    // Other widths must fill one word: 5 + 6 + 5 is read, 4 + 4 + 4 is refused.
    if (allBytes(layout)) return layout.channels;
    return total == 16 ? 2 : 0;
}

// The position in the table is the format number, so the order must not change: 6 is ETC1 and 26
// the last entry. 27 to 40 share the name ASTC, and 41 becomes "compressed format 41".
std::string compressedName(std::uint32_t format) {
    static const char* const names[] = {"PVRTC 2bpp RGB",
                                        "PVRTC 2bpp RGBA",
                                        "PVRTC 4bpp RGB",
                                        "PVRTC 4bpp RGBA",
                                        "PVRTC-II 2bpp",
                                        "PVRTC-II 4bpp",
                                        "ETC1",
                                        "DXT1",
                                        "DXT2",
                                        "DXT3",
                                        "DXT4",
                                        "DXT5",
                                        "BC4",
                                        "BC5",
                                        "BC6",
                                        "BC7",
                                        "UYVY",
                                        "YUY2",
                                        "BW1bpp",
                                        "R9G9B9E5",
                                        "RGBG8888",
                                        "GRGB8888",
                                        "ETC2 RGB",
                                        "ETC2 RGBA",
                                        "ETC2 RGB A1",
                                        "EAC R11",
                                        "EAC RG11"};
    if (format < std::size(names)) return names[format];
    if (format <= 40) return "ASTC";
    return "compressed format " + std::to_string(format);
}

std::string refusedCompressed(const std::string& name) {
    return "its pixel format " + name + " is compressed for the GPU, which the engine does not decode";
}

// The legacy header's pixel-format numbers.
bool legacyLayout(std::uint32_t format, Layout& layout, std::string& reason) {
    // layout is set only on true, reason only on false. The names give the order in memory, so
    // bgra needs no special case in convert.
    switch (format) {
    case 0x10:
        layout = layoutOf("rgba", {4, 4, 4, 4});
        return true;
    case 0x11:
        layout = layoutOf("rgba", {5, 5, 5, 1});
        return true;
    case 0x12:
        layout = layoutOf("rgba", {8, 8, 8, 8});
        return true;
    case 0x13:
        layout = layoutOf("rgb", {5, 6, 5, 0});
        return true;
    case 0x15:
        layout = layoutOf("rgb", {8, 8, 8, 0});
        return true;
    case 0x16:
        layout = layoutOf("l", {8, 0, 0, 0});
        return true;
    case 0x17:
        layout = layoutOf("la", {8, 8, 0, 0});
        return true;
    case 0x1A:
        layout = layoutOf("bgra", {8, 8, 8, 8});
        return true;
    case 0x1B:
        layout = layoutOf("a", {8, 0, 0, 0});
        return true;
    case 0x18:
        reason = refusedCompressed("PVRTC 2bpp RGBA");
        return false;
    case 0x19:
        reason = refusedCompressed("PVRTC 4bpp RGBA");
        return false;
    case 0x1C:
        reason = refusedCompressed("PVRTC-II 4bpp");
        return false;
    case 0x1D:
        reason = refusedCompressed("PVRTC-II 2bpp");
        return false;
    case 0x36:
        reason = refusedCompressed("ETC1");
        return false;
    default:
        break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "its legacy pixel format 0x%02X is not one the engine reads",
                  static_cast<unsigned>(format));
    reason = text;
    return false;
}

// Scales to 0..255 with rounding, for 1 to 8 bits. At 5 bits, 31 gives 255 and 16 gives (4080 +
// 15) / 31 = 132.
std::uint8_t widen(std::uint32_t value, int bits) {
    const std::uint32_t max = (1u << bits) - 1u;
    return static_cast<std::uint8_t>((value * 255u + max / 2u) / max);
}

void convert(const unsigned char* source, const Layout& layout, int pixelBytes, std::size_t pixels,
             bool premultiplied, std::vector<std::uint8_t>& rgba) {
    rgba.assign(pixels * 4, 0);
    const bool packed = !allBytes(layout);
    for (std::size_t p = 0; p < pixels; ++p, source += pixelBytes) {
        std::uint8_t* out = &rgba[p * 4];
        // A layout without alpha is opaque, and colours it lacks stay 0: an a-only layout gives
        // black with that alpha.
        out[3] = 255;
        const std::uint32_t word = packed ? static_cast<std::uint32_t>(source[0] | (source[1] << 8)) : 0;
        int shift = 16;
        for (int c = 0; c < layout.channels; ++c) {
            const int bits = layout.bits[static_cast<std::size_t>(c)];
            std::uint8_t value = 0;
            if (packed) {
                // Counting down from 16 puts the first channel in the highest bits. For rgb565 the
                // shifts are 11, 5 and 0, so the word 0xF800 gives 31, 0, 0 and becomes opaque
                // red.
                shift -= bits;
                value = widen((word >> shift) & ((1u << bits) - 1u), bits);
            } else {
                value = source[c];
            }
            switch (layout.names[static_cast<std::size_t>(c)]) {
            case 'r':
                out[0] = value;
                break;
            case 'g':
                out[1] = value;
                break;
            case 'b':
                out[2] = value;
                break;
            case 'a':
                out[3] = value;
                break;
            default:
                out[0] = out[1] = out[2] = value;
                break;
            }
        }
        // This waits for the channel loop to end, since alpha may be the last channel read.
        // Dividing by alpha restores the straight colour: 64 at alpha 128 gives (16320 + 64) / 128
        // = 128. Alpha 0 cannot be divided by and yields black; a colour above its alpha, such as
        // 200 at 100, would come to 510 and is held at 255.
        if (premultiplied && out[3] != 255) {
            for (int i = 0; i < 3; ++i) {
                out[i] =
                    out[3] == 0
                        ? 0
                        : static_cast<std::uint8_t>(std::min(255u, (out[i] * 255u + out[3] / 2u) / out[3]));
            }
        }
    }
}

} // namespace

bool PvrDecoder::isPvr(std::string_view bytes) {
    if (bytes.size() < 4) return false;
    const std::uint32_t first = littleEndian(bytes, 0);
    // Four bytes are enough here, so a cut-off or big-endian file still counts as .pvr and gets
    // its reason from decode instead of going to the codec.
    if (first == kVersion3 || first == kVersion3Swapped) return true;
    return bytes.size() >= kHeaderLength && littleEndian(bytes, kLegacyTagAt) == kLegacyTag;
}

bool PvrDecoder::decode(std::string_view bytes, int& width, int& height, std::vector<std::uint8_t>& rgba,
                        std::string& reason) {
    // Covers every header read below: the furthest, at 48, ends with byte 51.
    if (bytes.size() < kHeaderLength) {
        reason = "a .pvr cut off inside its header";
        return false;
    }
    const std::uint32_t first = littleEndian(bytes, 0);
    Layout layout;
    std::uint32_t w = 0, h = 0;
    std::size_t dataAt = 0;
    bool premultiplied = false;
    if (first == kVersion3Swapped) {
        reason = "a big-endian .pvr";
        return false;
    }
    if (first == kVersion3) {
        const std::uint32_t flags = littleEndian(bytes, 4);
        const std::uint32_t formatLow = littleEndian(bytes, 8);
        const std::uint32_t formatHigh = littleEndian(bytes, 12);
        // A high half of 0 makes the low half a number for compressedName; otherwise the low half
        // holds channel letters and the high half their bits.
        if (formatHigh == 0) {
            reason = refusedCompressed(compressedName(formatLow));
            return false;
        }
        // Lowest byte first: 'r', 'g', 'b', 0 with 5, 6, 5, 0 gives rgb565.
        for (std::size_t i = 0; i < 4; ++i) {
            const char name = static_cast<char>((formatLow >> (8 * i)) & 0xFF);
            if (name == '\0') break;
            layout.names[i] = name;
            layout.bits[i] = static_cast<int>((formatHigh >> (8 * i)) & 0xFF);
            ++layout.channels;
        }
        premultiplied = (flags & kPremultipliedFlag) != 0;
        h = littleEndian(bytes, 24);
        w = littleEndian(bytes, 28);
        // The word at 48 counts the bytes between header and pixels; the legacy header below gives
        // the pixels' offset outright.
        dataAt = kHeaderLength + static_cast<std::size_t>(littleEndian(bytes, 48));
    } else if (littleEndian(bytes, kLegacyTagAt) == kLegacyTag) {
        if (!legacyLayout(littleEndian(bytes, 16) & 0xFF, layout, reason)) return false;
        h = littleEndian(bytes, 4);
        w = littleEndian(bytes, 8);
        dataAt = littleEndian(bytes, 0);
    } else {
        reason = "not a .pvr";
        return false;
    }
    const int pixelBytes = bytesPerPixel(layout);
    if (pixelBytes == 0) {
        reason = "its pixel format " + describe(layout) + " is not one the engine reads";
        return false;
    }
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        reason = "a .pvr of " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
        return false;
    }
    const std::size_t pixels = static_cast<std::size_t>(w) * h;
    // dataAt comes from the file and is compared first, because the unsigned subtraction would
    // wrap if it were larger. A 4 x 4 rgb565 picture needs 32 bytes from there; bytes after them
    // are ignored.
    if (dataAt > bytes.size() || bytes.size() - dataAt < pixels * static_cast<std::size_t>(pixelBytes)) {
        reason = "a .pvr cut off inside its pixels";
        return false;
    }
    convert(reinterpret_cast<const unsigned char*>(bytes.data() + dataAt), layout, pixelBytes, pixels,
            premultiplied, rgba);
    // Written only on success, so a failure leaves the caller's width and height as they were.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace engine
