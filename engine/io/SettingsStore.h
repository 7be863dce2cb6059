#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The engine's stored settings: a flat map from text key to text value (any bytes, UTF-8 in practice),
// kept in one file. flush() replaces the file atomically (temporary file, fsync, rename, fsync of the
// folder), so a crash at any moment leaves either the old or the new content on disk.
// File layout: a header line "SKYLARKEN-SETTINGS 1", one line per entry "key<TAB>value" with backslash
// escapes (\\ \t \n \r and \xHH for other control bytes), and a last line "END <entry count>". A file that
// is cut short, garbled or unreadable is renamed to "<file>.bad" (or "<file>.bad.N" when that exists) for
// inspection, never overwritten, and the store starts empty. Main thread only.
class SettingsStore {
public:
    // The process-wide store, in "settings.txt" of FileUtils' writable directory, loaded on first use.
    static SettingsStore& getInstance();

    // Loads the store kept in filePath; a missing file is an empty store.
    explicit SettingsStore(std::string filePath);

    std::optional<std::string> get(std::string_view key) const;
    std::string getStringForKey(std::string_view key, std::string_view defaultValue = {}) const;
    // Changes the map only; flush() makes it durable.
    void setStringForKey(std::string_view key, std::string_view value);
    bool remove(std::string_view key);
    const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

    // Writes the whole map. False (with a log line) when the file could not be replaced; the old file is
    // then untouched.
    bool flush();
    const std::string& filePath() const { return filePath_; }

private:
    void load();
    void moveAside(const char* reason);

    std::string filePath_;
    std::map<std::string, std::string, std::less<>> entries_;
};

} // namespace engine
