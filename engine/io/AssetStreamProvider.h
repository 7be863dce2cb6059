#pragma once

#include "engine/io/AssetProvider.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

// An AssetProvider over a platform's asset streams, which only seek and read on (Android's AAsset): a
// read at an offset seeks there, then reads until the length is met, the stream ends or it fails. A
// platform supplies openStream; the reading logic is this class's, so it is tested without the platform.
class AssetStreamProvider : public AssetProvider {
public:
    class Stream {
    public:
        virtual ~Stream() = default;
        // Length in bytes; negative when unknown (the asset is then refused).
        virtual std::int64_t length() = 0;
        // Moves to the offset from the start; false on failure.
        virtual bool seek(std::int64_t offset) = 0;
        // Up to length bytes; the count, 0 at the end, negative on an error.
        virtual int read(char* buffer, std::size_t length) = 0;
    };

    std::unique_ptr<File> open(const std::string& name) final;

protected:
    // The named asset's stream, or null when there is none.
    virtual std::unique_ptr<Stream> openStream(const std::string& name) = 0;
};

} // namespace engine
