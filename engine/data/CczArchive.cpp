/*
 * Recognises the wrapper by its first four bytes and unwraps it in memory. The header fields are
 * checked before anything is inflated, so a refused method, version or length costs no
 * decompression, and each refusal leaves its own text in reason.
 */
#include "engine/data/CczArchive.h"

#include "engine/data/Zlib.h"

#include <cstdint>

namespace engine {

namespace {
constexpr std::size_t kHeaderLength = 16;
constexpr unsigned kZlibMethod = 0;
constexpr unsigned kNewestVersion = 2;

// The first byte ends up highest: 00 01 02 03 gives 66051. More than 4 bytes would push the first
// ones out of the result.
std::uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
} // namespace

bool CczArchive::isCcz(std::string_view bytes) {
    return bytes.starts_with("CCZ!") || bytes.starts_with("CCZp");
}

std::optional<std::string> CczArchive::unwrap(std::string_view bytes, std::string& reason) {
    if (bytes.starts_with("CCZp")) {
        reason = "an encrypted .ccz (CCZp), which needs the packer's key";
        return std::nullopt;
    }
    // The size check must precede the field reads below, because bigEndian indexes without
    // checking bounds.
    if (!bytes.starts_with("CCZ!") || bytes.size() < kHeaderLength) {
        reason = "a .ccz cut off inside its header";
        return std::nullopt;
    }
    const std::uint32_t method = bigEndian(bytes, 4, 2);
    const std::uint32_t version = bigEndian(bytes, 6, 2);
    const std::uint32_t length = bigEndian(bytes, 12, 4);
    if (method != kZlibMethod) {
        reason = "a .ccz compressed with method " + std::to_string(method) + ", not zlib";
        return std::nullopt;
    }
    if (version > kNewestVersion) {
        reason = "a .ccz of version " + std::to_string(version);
        return std::nullopt;
    }
    if (length > kMaxLength) {
        reason = "a .ccz that claims " + std::to_string(length) + " bytes";
        return std::nullopt;
    }
    std::optional<std::string> inflated =
        Zlib::inflate(bytes.substr(kHeaderLength), Zlib::Wrapper::Zlib, length);
    // A result of another size than the header gives is refused too, so the caller gets the whole
    // file or nullopt.
    if (!inflated || inflated->size() != length) {
        reason = "a damaged .ccz";
        return std::nullopt;
    }
    return inflated;
}

} // namespace engine
