/*
 * Settles the frame at which the view holds and derives the loop's own limit from it: headless, a
 * hold at 60 runs the loop for 61 frames.
 */
#include "desktop/AssetViewerGame.h"

#include "desktop/AssetViewerApplication.h"

namespace desktop {

AssetViewerGame::AssetViewerGame(const DesktopOptions& options)
    : options_(options), holdFrame_(options.frames     ? options.frames
                                    : options.headless ? std::optional<long>(kDefaultHoldFrame)
                                                       : std::nullopt) {}

DesktopOptions AssetViewerGame::loopOptions() const {
    DesktopOptions loop = options_;
    // One step more than the hold: the first step only puts the view on screen.
    loop.frames = options_.headless && holdFrame_ ? std::optional<long>(*holdFrame_ + 1) : std::nullopt;
    return loop;
}

std::unique_ptr<engine::Application> AssetViewerGame::createApplication() {
    // Clears the reason of an earlier launch. The application keeps a reference to this string, so
    // this object must outlive it.
    error_.clear();
    return std::make_unique<AssetViewerApplication>(options_.viewFile, holdFrame_, error_);
}

std::string AssetViewerGame::launchFailure() const {
    return error_;
}

} // namespace desktop
