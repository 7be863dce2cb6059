#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Inflating deflate streams (zlib underneath). Byte buffers are std::string.
class Zlib {
public:
    enum class Wrapper {
        Gzip, // a gzip header and trailer
        Zlib, // the two-byte zlib header and Adler-32 trailer
    };

    // The whole inflated stream; nullopt when it is damaged, cut off, or would exceed limit bytes (a
    // decompression bomb rather than art).
    static std::optional<std::string> inflate(std::string_view bytes, Wrapper wrapper, std::size_t limit);
};

} // namespace engine
