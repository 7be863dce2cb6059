#include "game/resources/ResPackMgr.h"

#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "engine/io/FileUtils.h"
#include "game/resources/ResPackDictionaryMaker.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace game {

ResPackMgr* ResPackMgr::m_pInstance = nullptr;

namespace {

constexpr const char* kIndexName = "RES_INFO";
constexpr const char* kDataName = "RES_DATA";

std::uint64_t fileLength(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

// One decimal number of the index: digits only, within a signed 32-bit integer.
std::optional<std::uint64_t> parseNumber(std::string_view text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(value);
}

bool writeWhole(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

ResPackMgr* ResPackMgr::sharedMgr() {
    if (!m_pInstance) {
        m_pInstance = new ResPackMgr();
        m_pInstance->init();
    }
    return m_pInstance;
}

void ResPackMgr::purgeSharedMgr() {
    delete m_pInstance;
    m_pInstance = nullptr;
}

void ResPackMgr::init() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (std::optional<std::string> text = files.getFileData(kIndexName)) {
        if (std::optional<std::string> decoded = engine::Base64::decode(*text)) {
            m_pResInfo = ResPackDictionaryMaker::dictionaryWithContentsOfBuffer(std::move(*decoded));
        } else {
            ENGINE_LOG("res : %s is not Base64", kIndexName);
        }
    }
    copyData(kDataName);
    m_strDataPath = files.getWritablePath() + kDataName;
    dataSize_ = fileLength(m_strDataPath);
    if (m_pResInfo) ENGINE_LOG("res : %zu assets in the pack", m_pResInfo->size());
}

void ResPackMgr::copyData(std::string_view name) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::optional<std::string> data = files.getFileData(files.fullPathForFilename(name));
    if (!data) return;
    std::string destination = files.getWritablePath() + std::string(name);
    if (fileLength(destination) == data->size() && ::access(destination.c_str(), F_OK) == 0) return;

    // Written beside the copy and renamed over it: an interrupted copy never looks complete.
    std::string temporary = destination + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && writeWhole(fd, *data) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok || std::rename(temporary.c_str(), destination.c_str()) != 0) {
        ENGINE_LOG("res : cannot copy %s to %s", std::string(name).c_str(), destination.c_str());
        ::unlink(temporary.c_str());
    }
}

std::optional<ResPackMgr::Entry> ResPackMgr::parseEntry(std::string_view value, std::uint64_t blobSize) {
    std::size_t plus = value.find('+');
    if (plus == std::string_view::npos) return std::nullopt;
    std::optional<std::uint64_t> offset = parseNumber(value.substr(0, plus));
    std::optional<std::uint64_t> length = parseNumber(value.substr(plus + 1));
    if (!offset || !length || *offset + *length > blobSize) return std::nullopt;
    return Entry{*offset, *length};
}

std::optional<ResPackMgr::Entry> ResPackMgr::lookup(std::string_view name, bool logRefusal) const {
    if (!m_pResInfo) return std::nullopt;
    const engine::Value* value = m_pResInfo->get(name);
    if (!value) return std::nullopt;
    std::optional<Entry> entry = parseEntry(value->text(), dataSize_);
    if (!entry && logRefusal) {
        ENGINE_LOG("res : bad entry %s = \"%s\"", std::string(name).c_str(), value->text().c_str());
    }
    return entry;
}

bool ResPackMgr::hasEntry(std::string_view name) const {
    return lookup(name, false).has_value();
}

std::optional<std::string> ResPackMgr::getFileDataByFileName(std::string_view name) const {
    std::optional<Entry> entry = lookup(name, true);
    if (!entry) return std::nullopt;

    int fd = ::open(m_strDataPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ENGINE_LOG("res : %s", ("Get data from file(" + std::string(name) + ") failed!").c_str());
        return std::nullopt;
    }
    std::string bytes(entry->length, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(entry->offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != bytes.size()) {
        // The copy shrank since start-up; what is left of the entry is not the asset.
        ENGINE_LOG("res : %s", ("Get data from file(" + std::string(name) + ") failed!").c_str());
        return std::nullopt;
    }
    return bytes;
}

} // namespace game
