#pragma once

#include "engine/base/RefPtr.h"
#include "engine/data/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// Serves assets from the resource pack: "RES_INFO" (Base64 of a property list mapping each asset name to
// "offset+length") and "RES_DATA" (the entries' bytes), both found by the engine's normal lookup. The
// blob is copied once into the writable directory and every read seeks into that copy for just the
// entry's bytes. An entry that does not describe bytes inside the blob is refused with a log line, so
// the caller falls back to the normal lookup and nothing outside the blob is ever read.
// Main thread only, like the file reads that reach it.
class ResPackMgr {
public:
    struct Entry {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };

    // Created on first use; the instance is published before init() runs, so the file reads init()
    // makes find a manager without index and go to the disk.
    static ResPackMgr* sharedMgr();
    // Drops the instance; the next sharedMgr() reads the pack afresh (tests, a restarted host).
    static void purgeSharedMgr();

    // Reads and decodes the index, copies the blob, sets the path reads are served from.
    void init();

    // The entry's bytes, or nullopt when there is no index, the name is not in it, its entry is bad or
    // the copy cannot be read.
    std::optional<std::string> getFileDataByFileName(std::string_view name) const;
    // Whether the index holds a usable entry under the name.
    bool hasEntry(std::string_view name) const;

    // Copies the packaged file of that name into the writable directory unless a copy of the same
    // length is already there (whatever its content). Replaces the copy atomically.
    static void copyData(std::string_view name);
    // "offset+length" as two decimal numbers within a signed 32-bit integer each, describing bytes inside
    // a blob of blobSize bytes; nullopt for anything else.
    static std::optional<Entry> parseEntry(std::string_view value, std::uint64_t blobSize);

private:
    ResPackMgr() = default;
    std::optional<Entry> lookup(std::string_view name, bool logRefusal) const;

    std::string m_strDataPath;
    engine::RefPtr<engine::Value> m_pResInfo;
    std::uint64_t dataSize_ = 0; // length of the copy when init() finished

    static ResPackMgr* m_pInstance;
};

} // namespace game
