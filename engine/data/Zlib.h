#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Inflating deflate streams, and the CRC-32 of bytes (zlib underneath). Byte buffers are std::string.
class Zlib {
public:
    enum class Wrapper {
        Gzip, // a gzip header and trailer
        Zlib, // the two-byte zlib header and Adler-32 trailer
    };

    // The whole inflated stream; nullopt when it is damaged, cut off, or would exceed limit bytes (a
    // decompression bomb rather than art).
    static std::optional<std::string> inflate(std::string_view bytes, Wrapper wrapper, std::size_t limit);
    // The CRC-32 of bytes (the one of zip, gzip and PNG).
    static std::uint32_t crc32(std::string_view bytes);
};

} // namespace engine
