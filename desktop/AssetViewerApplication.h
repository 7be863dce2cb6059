#pragma once

#include "engine/runtime/Application.h"

#include <optional>
#include <string>

namespace desktop {

// The application object of `skylarken --view FILE`: the engine's design space of 1080 x 1920 showing
// one AssetViewer of the file. The launch fails when the viewer cannot read the file; error (which must
// outlive the application) then says why in one line.
class AssetViewerApplication : public engine::Application {
public:
    AssetViewerApplication(std::string file, std::optional<long> holdFrame, std::string& error);

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    std::string file_;
    std::optional<long> holdFrame_;
    std::string& error_;
};

} // namespace desktop
