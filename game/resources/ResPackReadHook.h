#pragma once

#include "engine/io/FileUtils.h"

namespace game {

// Plugs the resource pack into the engine's file reads: the pack answers first, and loose files whose
// names end in "qvz" are descrambled after they were read from disk.
class ResPackReadHook final : public engine::FileUtils::ReadHook {
public:
    // Installs a hook into the process-wide FileUtils; the pack itself is read on the first file read.
    static void install();

    std::optional<std::string> read(std::string_view name) override;
    std::optional<std::string> readHead(std::string_view name, std::size_t length) override;
    bool contains(std::string_view name) override;
    void afterDiskRead(std::string_view name, std::string& bytes) override;
};

} // namespace game
