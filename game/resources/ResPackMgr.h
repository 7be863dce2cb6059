#pragma once

#include "engine/base/RefPtr.h"
#include "engine/data/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Serves assets from the resource pack: "RES_INFO" (Base64 of a property list mapping each asset name to
// "offset+length", or "offset+length+checksum" with the CRC-32 of the entry's bytes) and "RES_DATA" (the
// entries' bytes), both found by the engine's normal lookup. The blob is copied into the writable
// directory and every read seeks into that copy for just the entry's bytes. The first read of an entry
// with a checksum checks its bytes; on a mismatch (the copy rotted, its time and size kept) the copy is
// made again from the packaged blob and the entry read again, logged; an entry the packaged blob cannot
// give whole either is left to the loose files. Beside the copy, "RES_DATA.record" says which pack it was
// made from (the index's SHA-1, the blob's length) and when it was written; the copy is made again when the
// record differs, when the copy changed since, or when blocks sampled across it differ from the packaged blob
// (a cheap check, not a read of the whole blob). A pack that cannot serve all its entries (index garbage or
// missing, blob missing, empty or cut short, entries outside the blob, no copy possible) is said once in the
// log; the entries it cannot serve are left to the loose files, so nothing outside the blob is ever read.
// Made and initialised on the main thread by the first read; reads from any thread after that (pictures are
// read by the decode threads).
class ResPackMgr {
public:
    struct Entry {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        std::optional<std::uint32_t> checksum; // CRC-32 of the bytes, when the index gives one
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
    // The entry's first length bytes (all of a shorter entry), read without the rest and so unchecked:
    // the entry's whole read checks it. nullopt as for getFileDataByFileName.
    std::optional<std::string> getFileHeadByFileName(std::string_view name, std::size_t length) const;
    // Whether the index holds a usable entry under the name.
    bool hasEntry(std::string_view name) const;
    // What is wrong with the pack, as init() logged it; empty when it serves every entry.
    const std::string& problem() const { return problem_; }
    // Assets the pack should hold but cannot serve and no loose file stands in for ("RES_INFO" itself
    // when the index is unusable and the loose course table is missing too): the game cannot run.
    const std::vector<std::string>& lostAssets() const { return lost_; }

    // Makes sure the writable directory holds a sound copy of the packaged blob of that name, blobLength
    // bytes long and made from the index whose SHA-1 is indexDigest, copying it (atomically) when not.
    // Empty on success, else why the copy could not be made.
    static std::string copyData(std::string_view name, std::uint64_t blobLength,
                                const std::string& indexDigest);
    // "offset+length" as two decimal numbers within a signed 32-bit integer each, describing bytes inside
    // a blob of blobSize bytes, optionally followed by "+checksum", a decimal number within 32 unsigned
    // bits; nullopt for anything else.
    static std::optional<Entry> parseEntry(std::string_view value, std::uint64_t blobSize);

private:
    ResPackMgr() = default;
    std::optional<Entry> lookup(std::string_view name) const;
    // The entry's bytes as the copy holds them now; logged when they cannot be read.
    std::optional<std::string> readEntry(std::string_view name, const Entry& entry) const;
    // Bytes of the entry's first read checked against its checksum, the copy made again once on a mismatch.
    std::optional<std::string> checked(std::string_view name, const Entry& entry, std::string bytes) const;
    // Drops the entries that do not lie inside a blob of blobLength bytes and returns their names.
    std::vector<std::string> dropEntriesOutside(std::uint64_t blobLength);

    std::string m_strDataPath;
    engine::RefPtr<engine::Value> m_pResInfo;
    std::uint64_t dataSize_ = 0; // length of the copy when init() finished
    std::string indexDigest_;    // what the copy's record names
    mutable std::mutex checkMutex_;
    // Entries read before: true when their bytes matched the checksum, false when no copy gives them whole.
    mutable std::map<std::string, bool, std::less<>> checked_;
    std::string problem_;
    std::vector<std::string> lost_;

    static ResPackMgr* m_pInstance;
};

} // namespace game
