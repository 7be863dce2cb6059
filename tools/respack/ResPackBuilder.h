#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace respack {

// Builds the game's resource pack: "RES_DATA" is the entries' bytes concatenated without header or
// alignment, "RES_INFO" the Base64 of an XML property list mapping each asset name to
// "offset+length+checksum" (decimal byte offset in RES_DATA, byte length, and the CRC-32 of the entry's
// bytes; a reader of "offset+length" alone takes the first two and passes over the third). Offsets are
// read back as signed 32-bit integers, so a pack stops at 2 GiB.
class ResPackBuilder {
public:
    struct Pack {
        std::string info; // RES_INFO text
        std::string data; // RES_DATA bytes
    };
    // (asset name, file bytes)
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // Every regular file below root, named by its path relative to root with "/" separators and taken in
    // byte order of those names, so the same folder always gives the same pack. nullopt with a reason in
    // *error when the folder cannot be read or the pack would pass the 32-bit limit.
    static std::optional<Entries> collect(const std::filesystem::path& root, std::string* error);

    // Entries in the order given; nullopt when a name repeats or the data would pass the 32-bit limit.
    static std::optional<Pack> build(const Entries& entries, std::string* error);

    // XOR of every byte with key: scrambles a loose file and, applied again, restores it.
    static std::string scramble(std::string_view bytes, unsigned char key);
};

} // namespace respack
