/*
 * Serves assets by name out of one large blob, using an index that maps each name to a place in
 * it. init decodes the index, drops entries that do not fit the blob, and makes sure the writable
 * directory holds a current copy; it must finish before any read. A read then goes from lookup
 * through parseEntry to readEntry, and whole assets with a checksum also pass through checked.
 * Reads report failure as nullopt, so the caller can turn to a loose file. The verdicts in
 * checked_ are shared between threads and guarded by checkMutex_.
 */
#include "game/resources/ResPackMgr.h"

#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/Sha1.h"
#include "engine/data/Zlib.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/FileUtils.h"
#include "game/resources/ResPackDictionaryMaker.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sys/stat.h>

namespace game {

ResPackMgr* ResPackMgr::m_pInstance = nullptr;

namespace {

constexpr const char* kIndexName = "RES_INFO";
constexpr const char* kDataName = "RES_DATA";
constexpr const char* kRecordSuffix = ".record";
// Without an index there are no names to look for: the first table the game reads stands for them all.
constexpr const char* kFirstAssetRead = "Data/wallinfo.plist";
// Comparing a copy reads at most 16 * 4096 = 65536 bytes from each file, however large the blob
// is.
constexpr std::uint64_t kSampleBlocks = 16;
constexpr std::uint64_t kSampleBlockSize = 4096;

// A missing path, something other than a regular file and an empty file all give 0.
std::uint64_t fileLength(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

// A loose file of that asset name on the search path (no hook asked).
bool looseFileExists(const std::string& name) {
    return engine::FileUtils::getInstance().openFile(name) != nullptr;
}

// Seconds and nanoseconds are joined without padding, so 5 s and 7 ns give "5.7". The text serves
// for equality tests only, not for ordering or arithmetic.
std::string modificationTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// Both the writer of the record and the test in copyData build their text here. Any change of
// format makes existing records differ, and the blob is then copied again.
std::string recordText(const std::string& indexDigest, std::uint64_t blobLength,
                       const std::string& copyTime) {
    return "index " + indexDigest + "\nlength " + std::to_string(blobLength) + "\ncopy written " + copyTime +
           "\n";
}

std::optional<std::string> readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A short read counts as failure, so callers get exactly the requested length or nothing.
std::optional<std::string> readAt(engine::AssetProvider::File& file, std::uint64_t offset,
                                  std::uint64_t length) {
    std::string bytes(length, '\0');
    if (file.read(offset, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    return bytes;
}

// Blocks spread evenly over both files, the first and the last included, hold the same bytes.
bool sampledBlocksEqual(engine::AssetProvider::File& a, const std::string& b, std::uint64_t length) {
    std::unique_ptr<engine::AssetProvider::File> copy = engine::FileUtils::getInstance().openFile(b);
    bool equal = copy != nullptr;
    // A file shorter than one block is compared whole: the block shrinks to its length and each
    // offset becomes 0.
    const std::uint64_t block = std::min(kSampleBlockSize, length);
    for (std::uint64_t i = 0; equal && i < kSampleBlocks; ++i) {
        // Dividing by 15 puts the last of the 16 blocks flush with the end. For 1000000 bytes, i =
        // 1 starts at 995904 / 15 = 66393 and i = 15 at 995904, ending at 1000000.
        std::uint64_t offset = (length - block) * i / (kSampleBlocks - 1);
        std::optional<std::string> left = readAt(a, offset, block);
        // left is tested first because two failed reads are both nullopt and would compare equal.
        equal = left && left == readAt(*copy, offset, block);
    }
    return equal;
}

// Copies the packaged blob whole into the writable directory, then its record. Empty on success.
std::string writeCopy(std::string_view name, engine::AssetProvider::File& packaged, std::uint64_t blobLength,
                      const std::string& indexDigest) {
    const std::string destination = engine::FileUtils::getInstance().getWritablePath() + std::string(name);
    std::string data;
    // Checked before anything is written, so a failed read leaves the existing copy untouched.
    if (packaged.size() != blobLength || !engine::AssetProvider::readAll(packaged, data))
        return std::string(name) + " cannot be read whole";
    // The blob goes first because the record holds the modification time of the file just written.
    engine::AtomicFile::Result copied = engine::AtomicFile::write(destination, data);
    if (!copied.ok) return "cannot write " + copied.failedFile + ": " + copied.reason;
    // Without its record the copy is made again at the next start: never trusted, never lost.
    engine::AtomicFile::write(destination + kRecordSuffix,
                              recordText(indexDigest, blobLength, modificationTime(destination)));
    return {};
}

// One decimal number of the index: digits only, within a signed 32-bit integer.
std::optional<std::uint64_t> parseNumber(std::string_view text) {
    // Parsed as 64 bits, so a value just too large is read and then refused by the range test:
    // 2147483647 passes, 2147483648 does not. Two accepted numbers can therefore be added in 64
    // bits without overflow.
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(value);
}

} // namespace

// The pointer is stored before init runs, so a call made from within init gets the same object
// instead of building a second one.
ResPackMgr* ResPackMgr::sharedMgr() {
    if (!m_pInstance) {
        m_pInstance = new ResPackMgr();
        m_pInstance->init();
    }
    return m_pInstance;
}

// Pointers obtained earlier dangle after this. The next sharedMgr call builds a new manager and
// runs init again.
void ResPackMgr::purgeSharedMgr() {
    delete m_pInstance;
    m_pInstance = nullptr;
}

// Failures do not stop start-up: problem_ keeps the reason, m_pResInfo stays null or shrinks to
// the usable entries, and lost_ collects names that have no loose file either.
void ResPackMgr::init() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    m_strDataPath = files.getWritablePath() + kDataName;
    std::string indexDigest;
    if (std::optional<std::string> text = files.getFileData(kIndexName)) {
        // The digest is taken over the index as stored, before decoding, and ends up in the
        // record, so a changed index causes a new copy even when the blob's length is the same.
        indexDigest = engine::Sha1::hexDigest(*text);
        indexDigest_ = indexDigest;
        if (std::optional<std::string> decoded = engine::Base64::decode(*text)) {
            m_pResInfo = ResPackDictionaryMaker::dictionaryWithContentsOfBuffer(*decoded);
            // An empty dictionary becomes null, so later code needs only the one test.
            if (m_pResInfo && m_pResInfo->size() == 0) m_pResInfo = nullptr;
            if (!m_pResInfo) problem_ = std::string(kIndexName) + " holds no entries";
        } else {
            problem_ = std::string(kIndexName) + " is not Base64";
        }
    } else {
        problem_ = std::string(kIndexName) + " is missing";
    }

    // Remembered now because m_pResInfo may be reset below for a blob problem, when the names were
    // still known and have been put in dropped.
    bool namesKnown = m_pResInfo != nullptr;
    std::vector<std::string> dropped; // names the pack holds and cannot serve
    if (m_pResInfo) {
        // The packaged blob is read whole only when it has to be copied.
        const std::unique_ptr<engine::AssetProvider::File> packaged = files.openFile(kDataName);
        const bool present = packaged != nullptr;
        const std::uint64_t blobLength = present ? packaged->size() : 0;
        // Counted before entries are dropped, so the message can give the original total.
        const std::size_t count = m_pResInfo->size();
        dropped = dropEntriesOutside(blobLength);
        if (!present) {
            problem_ = std::string(kDataName) + " is missing";
        } else if (blobLength == 0) {
            problem_ = std::string(kDataName) + " is empty";
        } else if (!dropped.empty()) {
            problem_ = std::to_string(dropped.size()) + " of " + std::to_string(count) + " entries of " +
                       kIndexName + " lie outside the " + std::to_string(blobLength) + " bytes of " +
                       kDataName;
        }
        if (m_pResInfo->size() > 0) {
            if (std::string failed = copyData(kDataName, blobLength, indexDigest); !failed.empty()) {
                problem_ = failed;
                // The names are gathered before the dictionary is released. Entries dropped
                // earlier have already left it, so no name is added twice.
                for (const auto& [name, value] : m_pResInfo->entries())
                    dropped.push_back(name);
                m_pResInfo = nullptr;
            }
        }
        if (m_pResInfo && m_pResInfo->size() == 0) m_pResInfo = nullptr;
    }
    for (const std::string& name : dropped) {
        if (!looseFileExists(name)) lost_.push_back(name);
    }
    if (!namesKnown && !looseFileExists(kFirstAssetRead)) lost_.emplace_back(kIndexName);
    // Measured after copying, because lookup checks entries against the copy that is read, not
    // against the packaged blob.
    dataSize_ = fileLength(m_strDataPath);
    if (!problem_.empty()) {
        ENGINE_LOG("res : the resource pack cannot be used whole: %s; %s", problem_.c_str(),
                   lost_.empty() ? "the loose assets stand in for it"
                                 : (std::to_string(lost_.size()) + " assets are found nowhere, " +
                                    lost_.front() + " the first")
                                       .c_str());
    }
    if (m_pResInfo) ENGINE_LOG("res : %zu assets in the pack", m_pResInfo->size());
}

std::string ResPackMgr::copyData(std::string_view name, std::uint64_t blobLength,
                                 const std::string& indexDigest) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string destination = files.getWritablePath() + std::string(name);
    const std::string record = destination + kRecordSuffix;
    const std::unique_ptr<engine::AssetProvider::File> packaged = files.openFile(name);
    if (!packaged) return std::string(name) + " cannot be read whole";
    // The cheap tests come first and && stops at the first mismatch, so blocks are read only when
    // record and length agree. A missing record reads as nullopt, which equals no text and leads
    // to a new copy.
    if (readSmallFile(record) == recordText(indexDigest, blobLength, modificationTime(destination)) &&
        fileLength(destination) == blobLength && sampledBlocksEqual(*packaged, destination, blobLength)) {
        return {};
    }
    return writeCopy(name, *packaged, blobLength, indexDigest);
}

// An entry is "offset+length" with an optional "+checksum", all decimal. "128+64" needs a blob of
// at least 192 bytes; with 191 it is refused. A trailing plus without digits, or a fourth field,
// refuses the whole entry.
std::optional<ResPackMgr::Entry> ResPackMgr::parseEntry(std::string_view value, std::uint64_t blobSize) {
    std::size_t plus = value.find('+');
    if (plus == std::string_view::npos) return std::nullopt;
    std::size_t second = value.find('+', plus + 1);
    std::optional<std::uint64_t> offset = parseNumber(value.substr(0, plus));
    // With no second plus, second is npos and the count comes out huge; substr cuts it at the end
    // of the text.
    std::optional<std::uint64_t> length = parseNumber(value.substr(plus + 1, second - plus - 1));
    if (!offset || !length || *offset + *length > blobSize) return std::nullopt;
    Entry entry{*offset, *length, std::nullopt};
    if (second == std::string_view::npos) return entry;
    const std::string_view text = value.substr(second + 1);
    std::uint32_t checksum = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), checksum);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    entry.checksum = checksum;
    return entry;
}

// Values that are not strings go too, which is why lookup can call text() without testing the
// type. Names are collected first so that the dictionary does not change while it is being walked.
std::vector<std::string> ResPackMgr::dropEntriesOutside(std::uint64_t blobLength) {
    std::vector<std::string> outside;
    for (const auto& [name, value] : m_pResInfo->entries()) {
        if (!value->isString() || !parseEntry(value->text(), blobLength)) outside.push_back(name);
    }
    for (const std::string& name : outside)
        m_pResInfo->remove(name);
    return outside;
}

std::optional<ResPackMgr::Entry> ResPackMgr::lookup(std::string_view name) const {
    if (!m_pResInfo) return std::nullopt;
    const engine::Value* value = m_pResInfo->get(name);
    // Every entry left lies inside the blob; a copy that shrank since is refused here.
    return value ? parseEntry(value->text(), dataSize_) : std::nullopt;
}

// Answers from the index and the size taken at start-up; no bytes are read or summed.
bool ResPackMgr::hasEntry(std::string_view name) const {
    return lookup(name).has_value();
}

std::optional<std::string> ResPackMgr::getFileDataByFileName(std::string_view name) const {
    std::optional<Entry> entry = lookup(name);
    if (!entry) return std::nullopt;
    std::optional<std::string> bytes = readEntry(name, *entry);
    // An entry without a checksum is returned as read.
    if (!bytes || !entry->checksum) return bytes;
    return checked(name, *entry, std::move(*bytes));
}

std::optional<std::string> ResPackMgr::getFileHeadByFileName(std::string_view name,
                                                             std::size_t length) const {
    std::optional<Entry> entry = lookup(name);
    if (!entry) return std::nullopt;
    // Asking for 16 bytes of a 1000-byte entry reads 16; asking for more than the entry holds
    // gives all of it. The checksum covers the whole entry, so a head is not compared with it.
    entry->length = std::min<std::uint64_t>(entry->length, length);
    return readEntry(name, *entry);
}

std::optional<std::string> ResPackMgr::readEntry(std::string_view name, const Entry& entry) const {
    // Each call opens its own handle, so threads share no file object, and a read after a repair
    // opens the new copy.
    const std::unique_ptr<engine::AssetProvider::File> copy =
        engine::FileUtils::getInstance().openFile(m_strDataPath);
    if (!copy) {
        ENGINE_LOG("res : %s", ("Get data from file(" + std::string(name) + ") failed!").c_str());
        return std::nullopt;
    }
    // An entry of length 0 yields an empty string, which is distinct from the nullopt of a
    // failure.
    std::string bytes(entry.length, '\0');
    const std::size_t done = copy->read(entry.offset, bytes.data(), bytes.size());
    if (done != bytes.size()) {
        // The copy shrank since start-up; what is left of the entry is not the asset.
        ENGINE_LOG("res : %s", ("Get data from file(" + std::string(name) + ") failed!").c_str());
        return std::nullopt;
    }
    return bytes;
}

// Compares an asset with its checksum and remembers the verdict by name: a name marked true is
// returned without summing again, a name marked false gives nullopt at once.
std::optional<std::string> ResPackMgr::checked(std::string_view name, const Entry& entry,
                                               std::string bytes) const {
    {
        std::lock_guard<std::mutex> lock(checkMutex_);
        if (auto known = checked_.find(name); known != checked_.end()) {
            if (!known->second) return std::nullopt;
            return bytes;
        }
    }
    // Summed outside the lock: the decode threads read pictures at the same time.
    if (engine::Zlib::crc32(bytes) != *entry.checksum) {
        // Held through the whole repair, so one thread at a time rewrites the copy. Others wait
        // here or at the first lock, then find a verdict or read the mended bytes.
        std::lock_guard<std::mutex> lock(checkMutex_);
        // Another reader may have made the copy again meanwhile; only a copy still wrong is made again.
        std::optional<std::string> again = readEntry(name, entry);
        if (!again || engine::Zlib::crc32(*again) != *entry.checksum) {
            const std::unique_ptr<engine::AssetProvider::File> packaged =
                engine::FileUtils::getInstance().openFile(kDataName);
            // The digest kept from init goes into the new record, so the next start can accept
            // this copy.
            std::string failed = packaged ? writeCopy(kDataName, *packaged, packaged->size(), indexDigest_)
                                          : std::string(kDataName) + " cannot be read whole";
            again = failed.empty() ? readEntry(name, entry) : std::nullopt;
            if (!again || engine::Zlib::crc32(*again) != *entry.checksum) {
                ENGINE_LOG("res : %.*s differs from its checksum in the copy of %s and the copy cannot be "
                           "mended (%s); the loose file stands in",
                           static_cast<int>(name.size()), name.data(), kDataName,
                           failed.empty() ? "the packaged blob differs too" : failed.c_str());
                // Recorded so that later reads of this name do not copy the whole blob again.
                checked_.emplace(name, false);
                return std::nullopt;
            }
            ENGINE_LOG(
                "res : %.*s differed from its checksum in the copy of %s; the copy was made again from "
                "the packaged blob",
                static_cast<int>(name.size()), name.data(), kDataName);
        }
        bytes = std::move(*again);
    }
    // checkMutex_ is not recursive, so the repair's lock has to end with its block before this one
    // is taken. If another reader has stored a verdict meanwhile, emplace leaves it in place.
    std::lock_guard<std::mutex> lock(checkMutex_);
    checked_.emplace(name, true);
    return bytes;
}

} // namespace game
