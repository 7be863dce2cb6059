/*
 * Gathers a folder's files into a sorted list, joins them into one data block with a text index,
 * and XORs bytes with a one-byte key. The list from collect can go straight into build, which
 * keeps its order, and that order fixes each offset. Both stop at the first problem they report,
 * returning nullopt with a reason in *error, so error must point to a string. No state is kept
 * between calls.
 */
#include "tools/respack/ResPackBuilder.h"

#include "engine/data/Base64.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/Value.h"
#include "engine/data/Zlib.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <system_error>

namespace respack {

namespace {

// 2147483647, the largest signed 32-bit value: a pack of exactly this size passes, one byte more
// does not.
constexpr std::uint64_t kMaxPackBytes = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// An empty file gives an empty string rather than nullopt, so it still gets an entry, of length 0.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<ResPackBuilder::Entries> ResPackBuilder::collect(const std::filesystem::path& root,
                                                               std::string* error) {
    std::error_code ec;
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::filesystem::recursive_directory_iterator it(root, ec);
    if (ec) {
        *error = "cannot read " + root.string() + ": " + ec.message();
        return std::nullopt;
    }
    for (const auto end = std::filesystem::recursive_directory_iterator(); it != end; it.increment(ec)) {
        if (ec) {
            *error = "cannot read " + root.string() + ": " + ec.message();
            return std::nullopt;
        }
        if (it->is_regular_file(ec)) {
            files.emplace_back(it->path().lexically_relative(root).generic_string(), it->path());
        }
    }
    // Directory iteration has no fixed order; without the sort the offsets could differ between
    // runs.
    std::sort(files.begin(), files.end());
    Entries entries;
    std::uint64_t total = 0;
    for (const auto& [name, path] : files) {
        auto bytes = readWhole(path);
        if (!bytes) {
            *error = "cannot read " + path.string();
            return std::nullopt;
        }
        total += bytes->size();
        if (total > kMaxPackBytes) {
            *error = "assets pass the 2 GiB limit of the pack";
            return std::nullopt;
        }
        entries.emplace_back(name, std::move(*bytes));
    }
    return entries;
}

std::optional<ResPackBuilder::Pack> ResPackBuilder::build(const Entries& entries, std::string* error) {
    engine::RefPtr<engine::Value> index = engine::Value::makeDictionary();
    Pack pack;
    // Holds views into the names in entries, which outlive this set, so no name is copied.
    std::set<std::string_view> seen;
    for (const auto& [name, bytes] : entries) {
        if (!seen.insert(name).second) {
            *error = "asset named twice: " + name;
            return std::nullopt;
        }
        if (pack.data.size() + bytes.size() > kMaxPackBytes) {
            *error = "assets pass the 2 GiB limit of the pack";
            return std::nullopt;
        }
        // The offset is the data's size before this entry is appended, so this must come before
        // the append: entries of 3 and 5 bytes get "0+3+" and "3+5+", each followed by its
        // checksum.
        index->set(name, engine::Value::makeString(std::to_string(pack.data.size()) + "+" +
                                                   std::to_string(bytes.size()) + "+" +
                                                   std::to_string(engine::Zlib::crc32(bytes))));
        pack.data += bytes;
    }
    pack.info = engine::Base64::encode(engine::PlistWriter::write(*index));
    return pack;
}

std::string ResPackBuilder::scramble(std::string_view bytes, unsigned char key) {
    std::string out(bytes);
    for (char& c : out) {
        // With key 0x0F, 0x41 becomes 0x4E, and a second pass gives 0x41 again.
        c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    }
    return out;
}

} // namespace respack
