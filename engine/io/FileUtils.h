#pragma once

#include "engine/base/RefPtr.h"
#include "engine/data/Value.h"
#include "engine/io/AssetProvider.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The one way the engine and the game read files: asset names are looked up along the search paths
// below the assets root, and every read passes through one hook point where a resource pack can answer
// first. Every path below the assets root is read through the asset provider (the files of that folder
// unless the host installs another, such as the app package's); paths elsewhere (the writable
// directory, an absolute search path) are files. Byte buffers are std::string. Configure it at
// start-up; reads may then come from any thread as long as the installed hook allows that.
class FileUtils {
public:
    // Answers reads before the disk does. Calls may re-enter FileUtils (the hook's own reads pass
    // through it again).
    class ReadHook {
    public:
        virtual ~ReadHook() = default;
        // The whole content of the named asset, or nullopt to let the disk answer. name is exactly as
        // the caller passed it.
        virtual std::optional<std::string> read(std::string_view name) = 0;
        // The first length bytes of the named asset (all of a shorter one), or nullopt to let the disk
        // answer: the whole read cut short unless the hook can read less.
        virtual std::optional<std::string> readHead(std::string_view name, std::size_t length) {
            std::optional<std::string> bytes = read(name);
            if (bytes && bytes->size() > length) bytes->resize(length);
            return bytes;
        }
        // Whether read(name) would answer; lets isFileExist see assets that exist only in the hook.
        virtual bool contains(std::string_view name) = 0;
        // Sees every file read from disk after the hook declined; may change the bytes (to undo a
        // scramble of loose files).
        virtual void afterDiskRead(std::string_view /*name*/, std::string& /*bytes*/) {}
    };

    // The process-wide instance. Separate instances are independent (tests).
    static FileUtils& getInstance();

    FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // Folder that relative search paths start from; default: the current directory. With a provider
    // installed it only names the provider's assets: "ROOT/Data/x.plist" is its "Data/x.plist".
    void setAssetsRoot(const std::string& directory);
    std::string getAssetsRoot() const;
    // Serves the paths below the assets root (shared with the caller); null: the root's own files.
    void setAssetProvider(std::shared_ptr<AssetProvider> provider);
    // Tried in order; relative ones are taken below the assets root, "" is the root itself.
    // Default: just the root.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(std::string path);
    std::vector<std::string> getSearchPaths() const;
    // Changes whenever what a name leads to may have changed (assets root, search paths, read hook), so
    // a cache of parsed files knows when to forget them.
    unsigned getLookupGeneration() const { return lookupGeneration_.load(std::memory_order_relaxed); }

    // The first search-path candidate that is an existing regular file. An absolute name, an empty
    // name, and a relative name found nowhere come back unchanged (a resource pack keys its entries by
    // those relative names).
    std::string fullPathForFilename(std::string_view name) const;
    // True when the hook holds the name or fullPathForFilename leads to a regular file.
    bool isFileExist(std::string_view name) const;
    // For a name found nowhere: the name of a regular file in a folder it was looked for in that differs
    // from it only by letter case ("Hero.PNG" beside "hero.png"), else empty. Only for messages: lookups
    // stay exact, as they are on a phone.
    std::string findCaseVariant(std::string_view name) const;

    // Directory for settings and copies made at run time, always ending in "/", created when missing.
    // Default: $XDG_DATA_HOME/skylarken/, else $HOME/.local/share/skylarken/, else ./data/.
    void setWritablePath(const std::string& directory);
    std::string getWritablePath() const;

    // The asset found for the name (along the search paths; an absolute name as it is), opened for reads
    // at any offset without reading it whole; the hook is not asked. Null when there is none.
    std::unique_ptr<AssetProvider::File> openFile(std::string_view name) const;

    // The whole file: the hook first, then the disk through fullPathForFilename. A missing or unreadable
    // file gives nullopt and the log line "1 Get data from file(<name>) failed!". An empty file gives
    // an empty buffer.
    std::optional<std::string> getFileData(std::string_view name) const;
    // The first length bytes of the file (all of a shorter one) without reading the rest, found as
    // getFileData finds it (the hook first); nullopt, without a log line, when it is missing.
    std::optional<std::string> getFileHead(std::string_view name, std::size_t length) const;
    // The read of a phone build, where the assets root is the app package: the hook first; then a file
    // found inside the assets root is returned as stored, while a plain file elsewhere (an absolute name,
    // an absolute search path) passes through the hook's afterDiskRead like every generic read. A miss
    // logs "2 Get data from file(<name>) failed!".
    std::optional<std::string> getFileDataFromPackage(std::string_view name) const;

    // A property-list file read through getFileData whose root is a dictionary. A missing file, a
    // malformed document or another root gives an empty dictionary (the reasons are logged), never null.
    // The text ends at the first zero byte, as padded buffers have them.
    RefPtr<Value> createDictionaryWithContentsOfFile(std::string_view name) const;

    // Installs (or, with null, removes) the hook that reads consult first.
    void setReadHook(std::shared_ptr<ReadHook> hook);

private:
    std::shared_ptr<ReadHook> hook() const;
    // The file at a full path: through the provider below the assets root, else from disk.
    std::unique_ptr<AssetProvider::File> openPath(const std::string& path) const;
    // Where a name is looked for, in search-path order (just the name itself when it is absolute).
    std::vector<std::string> candidatePaths(std::string_view name) const;
    // The shared body of both reads.
    std::optional<std::string> readThroughHook(std::string_view name, bool packageRead) const;

    mutable std::mutex mutex_;
    std::string assetsRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_; // chosen on first use when never set
    std::shared_ptr<ReadHook> hook_;
    std::shared_ptr<AssetProvider> provider_;
    std::atomic<unsigned> lookupGeneration_{0};
};

} // namespace engine
