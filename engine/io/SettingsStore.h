#pragma once

#include "engine/io/AtomicFile.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

// The engine's stored settings: a flat map from text key to text value (any bytes, UTF-8 in practice),
// kept in one file. The map lives in memory, so reads always see the latest value; flush() hands a
// snapshot of it to the store's one writer thread and returns at once. The writer replaces the file
// atomically (AtomicFile), so a crash at any moment leaves the old or the new content; snapshots handed
// over while it writes collapse into the latest one. drain() and the destructor wait for the writer.
// File layout: a header line "SKYLARKEN-SETTINGS 1", one line per entry "key<TAB>value" with backslash
// escapes (\\ \t \n \r and \xHH for other control bytes), and a last line "END <entry count>". Loading is
// per line: every well-formed entry line is kept, whatever else the file holds; a file that differs from
// that layout in any way (a line added, lost, cut or garbled, the count, a byte-order mark) is copied to
// "<file>.bad" (or "<file>.bad.N" when that exists) for inspection, and rewritten from what was read.
// A file that cannot be read at all is renamed aside the same way and the store starts empty.
// The store itself is used from the main thread only.
class SettingsStore {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;
    struct Parsed {
        Entries entries;
        bool intact = true; // the content is exactly what serialized() writes for these entries
    };
    // Every well-formed entry line of a file's content, whatever surrounds it.
    static Parsed parse(std::string_view content);
    static std::string serialized(const Entries& entries);
    // The same into out, its buffer reused.
    static void serializeInto(const Entries& entries, std::string& out);

    // Told of every finished write, on the writer thread; must not call back into the store.
    using WriteListener = std::function<void(const AtomicFile::Result&)>;

    // The process-wide store, in "settings.txt" of FileUtils' writable directory, loaded on first use.
    static SettingsStore& getInstance();

    // Loads the store kept in filePath; a missing file is an empty store. A temporary file that an
    // interrupted write left behind is removed.
    explicit SettingsStore(std::string filePath);
    // Waits until the last snapshot is written.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    std::optional<std::string> get(std::string_view key) const;
    std::string getStringForKey(std::string_view key, std::string_view defaultValue = {}) const;
    // Changes the map only; flush() makes it durable.
    void setStringForKey(std::string_view key, std::string_view value);
    bool remove(std::string_view key);
    const Entries& entries() const { return entries_; }

    // Hands the whole map to the writer thread; never waits for the disk. A failed write is logged with
    // the file that failed; the old file is then untouched.
    void flush();
    // Waits until every snapshot handed over is on disk or has failed. True when the last write succeeded
    // (or none was asked for).
    bool drain();
    void setWriteListener(WriteListener listener);
    const std::string& filePath() const { return filePath_; }

private:
    // Reads the file; true when it was damaged and must be written again.
    bool load();
    std::string asideName() const;
    void writeLoop();
    // Writes what flush() left pending: on the writer, or on the caller where the platform has no threads.
    void writePending();

    std::string filePath_;
    Entries entries_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    static constexpr std::size_t kSnapshotRoom = std::size_t{16} * 1024;
    std::string snapshot_; // this thread's, serialized into
    std::string pending_;  // the latest snapshot handed over, while hasPending_
    bool hasPending_ = false;
    std::string writerBuffer_; // the writer's
    bool writing_ = false;
    bool stopping_ = false;
    bool lastWriteOk_ = true;
    WriteListener listener_;
    std::thread writer_;
};

} // namespace engine
