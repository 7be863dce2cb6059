#pragma once

#include "engine/io/AssetProvider.h"

namespace engine {

// Assets as regular files below a folder, read with pread: the desktop's, and the one FileUtils uses
// for files outside the assets root.
class PosixAssetProvider final : public AssetProvider {
public:
    // root: the folder names are taken below, ending in "/" (or empty for names that are paths).
    explicit PosixAssetProvider(std::string root) : root_(std::move(root)) {}

    std::unique_ptr<File> open(const std::string& name) override;
    // A regular file by its path; null for anything else.
    static std::unique_ptr<File> openPath(const std::string& path);

private:
    std::string root_;
};

} // namespace engine
