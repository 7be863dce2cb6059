#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The ".ccz" wrapper that texture packers put round a page (most often a ".pvr"): a 16-byte header
// ("CCZ!", compression method, version, reserved, the inflated length, all big-endian) and a zlib stream.
class CczArchive {
public:
    // Far more than any real page; a bigger one is a decompression bomb rather than art.
    static constexpr std::size_t kMaxLength = 256u << 20;

    // Whether the bytes start like a ".ccz" (plain or the encrypted "CCZp").
    static bool isCcz(std::string_view bytes);
    // The wrapped file; nullopt with reason set when it is encrypted, uses another method than zlib, is
    // damaged or does not inflate to the length its header gives.
    static std::optional<std::string> unwrap(std::string_view bytes, std::string& reason);
};

} // namespace engine
