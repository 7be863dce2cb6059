#pragma once

#include "desktop/AutoPlayer.h"
#include "desktop/DesktopConfig.h"
#include "desktop/DesktopGame.h"
#include "desktop/DesktopHost.h"
#include "desktop/HostPages.h"
#include "game/app/LoggingAnalytics.h"

#include <memory>

namespace desktop {

// Sky Larken on the desktop: the game's application object with the desktop host and a logging analytics
// client, and the game's side of the test driver (host entries by name, app-state fields by name, the
// protected store's logical keys).
class SkyLarkenGame final : public DesktopGame {
public:
    SkyLarkenGame() = default;
    // opener shows the ranking pages when the program is not headless; sharer, if any, offers the
    // shared picture to the player's other apps.
    explicit SkyLarkenGame(HostPages::Opener opener, HostPages::Sharer sharer = {})
        : opener_(std::move(opener)), sharer_(std::move(sharer)) {}
    ~SkyLarkenGame() override;

    // Loads the configuration (from the data directory unless --config names a file), points the game
    // at the configured servers and installs the desktop host with its pages.
    void configure(const DesktopOptions& options) override;
    // The desktop host, the configured analytics and sound switch.
    void gameOptions(skylarken::Game::Options& options) override;

    bool hostCall(const std::string& name, std::optional<int> argument, std::string& error) override;
    void setHostReply(const std::string& name, const std::string& text) override;
    bool setStateField(const std::string& field, const std::string& value, std::string& error) override;
    bool storeValue(const std::string& key, const std::string& value, std::string& error) override;
    std::string stateJson() override;
    std::string settingsJson() override;
    bool takeBackKey() override;
    std::optional<std::pair<float, float>> autoplayTap() override;
    std::string autoplayShot(bool& finished) override;

private:
    HostPages::Opener opener_;
    HostPages::Sharer sharer_;
    DesktopConfig config_;
    std::unique_ptr<DesktopHost> host_;
    std::unique_ptr<HostPages> pages_;
    game::LoggingAnalytics analytics_;
    AutoPlayer player_;
};

} // namespace desktop
