/*
 * Opens package assets by name and wraps each in a stream that forwards length, seek and read to
 * the NDK and closes the asset on destruction.
 */
#include "engine/platform/android/AndroidAssetProvider.h"

#include <android/asset_manager.h>
#include <cstdio>

namespace engine {

namespace {
class AssetStream final : public AssetStreamProvider::Stream {
public:
    explicit AssetStream(AAsset* asset) : asset_(asset) {}
    ~AssetStream() override { AAsset_close(asset_); }
    AssetStream(const AssetStream&) = delete;
    AssetStream& operator=(const AssetStream&) = delete;

    std::int64_t length() override { return AAsset_getLength64(asset_); }
    // AAsset_seek64 returns the new position, or -1 on failure, so only an exact match counts as
    // success.
    bool seek(std::int64_t offset) override { return AAsset_seek64(asset_, offset, SEEK_SET) == offset; }
    int read(char* buffer, std::size_t length) override { return AAsset_read(asset_, buffer, length); }

private:
    AAsset* asset_;
};
} // namespace

std::unique_ptr<AssetStreamProvider::Stream> AndroidAssetProvider::openStream(const std::string& name) {
    // A folder of the package opens as nothing, as a folder does on disk.
    AAsset* asset = AAssetManager_open(manager_, name.c_str(), AASSET_MODE_RANDOM);
    if (!asset) return nullptr;
    // From here the stream owns the asset; the manager stays the app's.
    return std::make_unique<AssetStream>(asset);
}

} // namespace engine
