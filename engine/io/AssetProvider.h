#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Where the read-only assets come from: files below a folder (the desktop), the app package (Android's
// AAssetManager), memory the page has fetched (the browser). Names are relative to the assets root,
// "/"-separated ("Data/wallinfo.plist"). Every call is synchronous; open() and the files it gives may be
// used from any thread (pictures are decoded on worker threads), one file by one thread at a time.
class AssetProvider {
public:
    // One open asset, read at any offset.
    class File {
    public:
        virtual ~File() = default;
        // Length in bytes.
        virtual std::uint64_t size() const = 0;
        // Up to length bytes from offset into buffer; the count read, short only at the end of the asset
        // (0 at or past it) or on a read error.
        virtual std::size_t read(std::uint64_t offset, char* buffer, std::size_t length) = 0;
    };

    virtual ~AssetProvider() = default;
    // The named asset, or null when there is none (a folder is none).
    virtual std::unique_ptr<File> open(const std::string& name) = 0;

    // The whole asset, or nothing when it cannot be read whole.
    static bool readAll(File& file, std::string& bytes);
};

} // namespace engine
