/*
 * Keeps settings in a map and writes them to a text file through a background thread. Loading
 * parses the file line by line, sets a damaged one aside and has it rewritten by a flush. flush()
 * serializes the map on the calling thread and swaps the text into pending_ under the mutex;
 * writePending() swaps it out again and writes it with the lock released. Three string buffers
 * circulate this way, and hasPending_ and writing_ tell drain() when the work is done. The map
 * itself has no lock, so it must stay on one thread.
 */
#include "engine/io/SettingsStore.h"

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
            // Other control bytes become hex, so 0x1B is written as \x1B. Bytes from 0x80 up pass
            // unchanged, which keeps UTF-8 readable; the unsigned copy keeps them from comparing
            // as negative.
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

// Reverses appendEscaped(). A backslash at the end, an unknown escape or a bad hex digit gives
// nullopt, which makes parse() skip the whole line.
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
            // i stands on the x and two digits must follow. For \x1F the size is 4 and i is 1, so
            // 3 < 4 passes; \x1 has size 3 and is refused.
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

} // namespace

SettingsStore::Parsed SettingsStore::parse(std::string_view content) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    Parsed result;
    // The mark is skipped so that the header still matches, but the file counts as altered and
    // gets rewritten.
    if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        content.remove_prefix(kByteOrderMark.size());
        result.intact = false;
    }
    bool headerSeen = false;
    bool endSeen = false;
    std::size_t position = 0;
    while (position < content.size()) {
        std::size_t end = content.find('\n', position);
        if (end == std::string_view::npos) {
            result.intact = false; // every line, the last too, ends in \n
            end = content.size();
        }
        const bool firstLine = position == 0;
        std::string_view line = content.substr(position, end - position);
        // Without a final newline this becomes content.size() + 1, which ends the loop.
        position = end + 1;
        // Tolerate an editor that saved the file with CRLF line ends: raw CRs are never written.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (endSeen) result.intact = false; // anything after the last line
        // Entry lines always hold a raw tab, so a key spelled "END 1" cannot pass for the last line.
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            if (firstLine && line == kHeader) {
                headerSeen = true;
            } else if (line.substr(0, kEnd.size()) == kEnd && !endSeen) {
                endSeen = true;
                // Compared with the entries kept so far, so a lost, garbled or repeated line shows
                // up as a wrong count. A second END line falls through to the branch below.
                if (line.substr(kEnd.size()) != std::to_string(result.entries.size())) result.intact = false;
            } else {
                result.intact = false;
            }
            continue;
        }
        auto key = unescaped(line.substr(0, tab));
        auto value = unescaped(line.substr(tab + 1));
        // The order matters: emplace moves key and value out only after the tab and escape checks
        // have passed, and it leaves an existing entry as it was.
        if (line.find('\t', tab + 1) != std::string_view::npos || !key || !value ||
            !result.entries.emplace(std::move(*key), std::move(*value)).second) {
            result.intact = false; // a garbled line, or a second line for a key: the first one holds
        }
    }
    if (!headerSeen || !endSeen) result.intact = false;
    return result;
}

std::string SettingsStore::serialized(const Entries& entries) {
    std::string content;
    serializeInto(entries, content);
    return content;
}

void SettingsStore::serializeInto(const Entries& entries, std::string& content) {
    // assign keeps the buffer's capacity, which the circulating snapshot buffers depend on.
    content.assign(kHeader);
    content += '\n';
    for (const auto& [key, value] : entries) {
        appendEscaped(content, key);
        content += '\t';
        appendEscaped(content, value);
        content += '\n';
    }
    content += kEnd;
    // Room enough for a 64-bit count, at most 20 digits. to_chars adds no terminator, so the end
    // pointer marks the length.
    char count[24];
    const auto end = std::to_chars(count, count + sizeof count, entries.size()).ptr;
    content.append(count, end);
    content += '\n';
}

SettingsStore& SettingsStore::getInstance() {
    static SettingsStore store(FileUtils::getInstance().getWritablePath() + "settings.txt");
    return store;
}

SettingsStore::SettingsStore(std::string filePath) : filePath_(std::move(filePath)) {
    const bool damaged = load();
    // The snapshot buffers start with room for the store to grow, so that a flush allocates nothing. They
    // are sized before the first flush starts the writer, which owns one of them from then on.
    const std::size_t room = std::max(kSnapshotRoom, 2 * serialized(entries_).size());
    for (std::string* buffer : {&snapshot_, &pending_, &writerBuffer_})
        buffer->reserve(room);
    // Left until the buffers are reserved, because this flush may start the writer, which then
    // uses them.
    if (damaged) flush();
}

std::optional<std::string> SettingsStore::get(std::string_view key) const {
    // The map's transparent comparison finds a string_view without building a std::string.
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

bool SettingsStore::load() {
    AtomicFile::removeLeftover(filePath_);
    std::error_code error;
    auto status = std::filesystem::status(filePath_, error);
    // A missing file is the normal first start: nothing is set aside or logged.
    if (status.type() == std::filesystem::file_type::not_found) return false;
    std::ifstream in(filePath_, std::ios::binary);
    std::stringstream content;
    // An empty file takes this branch too, because streaming a buffer that yields no characters
    // sets the fail bit.
    if (!status_known(status) || std::filesystem::is_directory(status) || !in || !(content << in.rdbuf())) {
        std::string aside = asideName();
        if (std::rename(filePath_.c_str(), aside.c_str()) == 0) {
            ENGINE_LOG("settings: %s is unreadable; kept as %s, starting empty", filePath_.c_str(),
                       aside.c_str());
        } else {
            ENGINE_LOG("settings: %s is unreadable and cannot be moved aside (%s); starting empty",
                       filePath_.c_str(), std::strerror(errno));
        }
        // False even though the store is empty: there are no entries to write back, so no flush
        // follows.
        return false;
    }
    Parsed file = parse(content.str());
    entries_ = std::move(file.entries);
    if (file.intact) return false;
    std::string aside = asideName();
    // Copied, not renamed, so the settings file stays in place until the flush in the constructor
    // replaces it.
    if (std::filesystem::copy_file(filePath_, aside, error)) {
        ENGINE_LOG("settings: %s is damaged; kept as %s, %zu entries read from it", filePath_.c_str(),
                   aside.c_str(), entries_.size());
    } else {
        ENGINE_LOG("settings: %s is damaged and cannot be copied aside (%s); %zu entries read from it",
                   filePath_.c_str(), error.message().c_str(), entries_.size());
    }
    return true;
}

std::string SettingsStore::asideName() const {
    std::string aside = filePath_ + ".bad";
    std::error_code error;
    // Tries .bad, then .bad.1, .bad.2 and so on. symlink_status does not follow links, so a
    // dangling link also counts as a taken name.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(aside, error)); ++n)
        aside = filePath_ + ".bad." + std::to_string(n);
    return aside;
}

void SettingsStore::flush() {
    // Done before locking: snapshot_ belongs to this thread, and the writer is not held up by the
    // serializing.
    serializeInto(entries_, snapshot_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped, not copied: the buffers go round between this thread and the writer with their
        // capacity, so a flush allocates nothing once they have grown to the file's size.
        pending_.swap(snapshot_);
        // If the writer had not yet taken the previous snapshot, that one is now in snapshot_ and
        // the next flush overwrites it.
        hasPending_ = true;
        if (!writer_.joinable() && Threads::available())
            writer_ = std::thread(&SettingsStore::writeLoop, this);
    }
    if (!Threads::available()) {
        writePending();
        return;
    }
    wake_.notify_one();
}

bool SettingsStore::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both flags are needed: hasPending_ is already false while the writer is still busy with the
    // file.
    idle_.wait(lock, [this] { return !hasPending_ && !writing_; });
    return lastWriteOk_;
}

void SettingsStore::setWriteListener(WriteListener listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

void SettingsStore::writeLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return hasPending_ || stopping_; });
            // Leaves only when nothing is pending, so a snapshot handed over just before
            // destruction is still written.
            if (!hasPending_) return;
        }
        writePending();
    }
}

void SettingsStore::writePending() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!hasPending_) return;
    // The swap gives the writer sole use of the text, so flush() can fill pending_ again during
    // the slow write.
    writerBuffer_.swap(pending_);
    hasPending_ = false;
    writing_ = true;
    lock.unlock();
    AtomicFile::Result result = AtomicFile::write(filePath_, writerBuffer_);
    if (!result.ok) {
        ENGINE_LOG("settings: cannot write %s: %s", result.failedFile.c_str(), result.reason.c_str());
    }
    lock.lock();
    // Copied under the lock and called without it, so setWriteListener() may replace the listener
    // meanwhile.
    WriteListener listener = listener_;
    lock.unlock();
    if (listener) listener(result);
    lock.lock();
    // Cleared after the listener returns, so drain() also waits for the listener.
    writing_ = false;
    lastWriteOk_ = result.ok;
    idle_.notify_all();
}

SettingsStore::~SettingsStore() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock; otherwise the writer could test its condition, miss the change and
        // then sleep through the notification.
        stopping_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
}

} // namespace engine
