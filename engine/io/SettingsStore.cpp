#include "engine/io/SettingsStore.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

constexpr std::string_view kHeader = "SKYLARKEN-SETTINGS 1";
constexpr std::string_view kEnd = "END ";

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x";
                out += kDigits[byte >> 4];
                out += kDigits[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            if (i + 2 >= text.size()) return std::nullopt;
            int high = hexDigit(text[i + 1]);
            int low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

using Entries = std::map<std::string, std::string, std::less<>>;

// The entries of a complete file, or nullopt for anything else.
std::optional<Entries> parsed(std::string_view content) {
    Entries entries;
    std::size_t position = 0;
    auto nextLine = [&]() -> std::optional<std::string_view> {
        std::size_t end = content.find('\n', position);
        if (end == std::string_view::npos) return std::nullopt; // every line, the last too, ends in \n
        std::string_view line = content.substr(position, end - position);
        position = end + 1;
        // Tolerate an editor that saved the file with CRLF line ends: raw CRs are never written.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };
    if (nextLine() != kHeader) return std::nullopt;
    for (;;) {
        std::optional<std::string_view> line = nextLine();
        if (!line) return std::nullopt;
        // Entry lines always hold a raw tab, so a key spelled "END 1" cannot pass for the last line.
        std::size_t tab = line->find('\t');
        if (tab == std::string_view::npos) {
            if (line->substr(0, kEnd.size()) != kEnd || position != content.size()) return std::nullopt;
            if (line->substr(kEnd.size()) != std::to_string(entries.size())) return std::nullopt;
            return entries;
        }
        if (line->find('\t', tab + 1) != std::string_view::npos) return std::nullopt;
        auto key = unescaped(line->substr(0, tab));
        auto value = unescaped(line->substr(tab + 1));
        if (!key || !value) return std::nullopt;
        entries.insert_or_assign(std::move(*key), std::move(*value));
    }
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

SettingsStore& SettingsStore::getInstance() {
    static SettingsStore store(FileUtils::getInstance().getWritablePath() + "settings.txt");
    return store;
}

SettingsStore::SettingsStore(std::string filePath) : filePath_(std::move(filePath)) {
    load();
}

std::optional<std::string> SettingsStore::get(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

std::string SettingsStore::getStringForKey(std::string_view key, std::string_view defaultValue) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? std::string(defaultValue) : it->second;
}

void SettingsStore::setStringForKey(std::string_view key, std::string_view value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), std::string(value));
    } else {
        it->second.assign(value);
    }
}

bool SettingsStore::remove(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

void SettingsStore::load() {
    std::error_code error;
    auto status = std::filesystem::status(filePath_, error);
    if (status.type() == std::filesystem::file_type::not_found) return;
    std::ifstream in(filePath_, std::ios::binary);
    std::stringstream content;
    if (!in || !(content << in.rdbuf())) {
        moveAside("unreadable");
        return;
    }
    std::optional<Entries> entries = parsed(content.str());
    if (!entries) {
        moveAside("damaged");
        return;
    }
    entries_ = std::move(*entries);
}

void SettingsStore::moveAside(const char* reason) {
    std::string aside = filePath_ + ".bad";
    std::error_code error;
    for (int n = 1; std::filesystem::exists(aside, error); ++n)
        aside = filePath_ + ".bad." + std::to_string(n);
    if (std::rename(filePath_.c_str(), aside.c_str()) == 0) {
        ENGINE_LOG("settings: %s is %s; kept as %s, starting empty", filePath_.c_str(), reason,
                   aside.c_str());
    } else {
        ENGINE_LOG("settings: %s is %s and cannot be moved aside (%s); starting empty", filePath_.c_str(),
                   reason, std::strerror(errno));
    }
}

bool SettingsStore::flush() {
    std::string content(kHeader);
    content += '\n';
    for (const auto& [key, value] : entries_) {
        appendEscaped(content, key);
        content += '\t';
        appendEscaped(content, value);
        content += '\n';
    }
    content += kEnd;
    content += std::to_string(entries_.size());
    content += '\n';

    std::filesystem::path target(filePath_);
    std::error_code error;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    const std::string temporary = filePath_ + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    int failure = errno;
    if (fd >= 0 && ::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written && std::rename(temporary.c_str(), filePath_.c_str()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        ENGINE_LOG("settings: cannot write %s: %s", filePath_.c_str(), std::strerror(failure));
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace engine
