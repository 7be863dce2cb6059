#pragma once

#include "engine/io/AssetStreamProvider.h"

struct AAssetManager;

namespace engine {

// The assets of the app's package (the APK's assets/ folder) through the NDK's AAssetManager. Built for
// Android only; its reading logic is AssetStreamProvider's.
class AndroidAssetProvider final : public AssetStreamProvider {
public:
    // Not owned: the manager lives as long as the Java AssetManager it came from (AAssetManager_fromJava),
    // which the app keeps.
    explicit AndroidAssetProvider(AAssetManager* manager) : manager_(manager) {}

protected:
    std::unique_ptr<Stream> openStream(const std::string& name) override;

private:
    AAssetManager* manager_;
};

} // namespace engine
