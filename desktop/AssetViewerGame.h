#pragma once

#include "desktop/DesktopGame.h"

#include <optional>
#include <string>

namespace desktop {

// What the desktop program runs for `--view FILE` instead of the game: an AssetViewerApplication. The
// view holds at frame N of --frames N; headless without --frames it holds at kDefaultHoldFrame, and the
// picture is taken there; in a window without --frames it runs on until the window closes (Escape).
class AssetViewerGame final : public DesktopGame {
public:
    static constexpr long kDefaultHoldFrame = 60;

    explicit AssetViewerGame(const DesktopOptions& options);

    // The options the desktop loop runs with: headless it runs to the hold frame; with a window it
    // ignores --frames (the view holds there itself and the window stays open).
    DesktopOptions loopOptions() const;

    std::unique_ptr<engine::Application> createApplication() override;
    std::string launchFailure() const override;
    int launchFailureStatus() const override { return 2; }

private:
    DesktopOptions options_;
    std::optional<long> holdFrame_;
    std::string error_; // why the launch failed
};

} // namespace desktop
