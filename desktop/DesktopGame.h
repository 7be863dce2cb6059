#pragma once

#include "desktop/DesktopOptions.h"
#include "skylarken/Game.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine {
class Application;
}

namespace desktop {

// What the desktop program runs through skylarken::Game: Sky Larken with its host, or another engine
// application (the engine's demo, the asset viewer, the test programs), and the game's side of the test
// driver. Every driver hook has a default that reports what exists without a game: no host entries, no
// app-state fields, an empty store.
class DesktopGame {
public:
    // The exit status of a start refused because the resource pack cannot serve the game.
    static constexpr int kUnusableAssetsStatus = 3;

    virtual ~DesktopGame() = default;

    // Called once, after the platform pieces are installed and before the game starts.
    virtual void configure(const DesktopOptions& options) { (void)options; }
    // Fills in what the game starts with beyond the files, size, renderer, language and seed the loop
    // set: by default, runs createApplication's application instead of Sky Larken.
    virtual void gameOptions(skylarken::Game::Options& options);
    // The application object of a program that runs one of its own.
    virtual std::unique_ptr<engine::Application> createApplication();
    // When the launch failed: the program's own error line (after "skylarken: "), empty for the game's
    // reason, and its exit status.
    virtual std::string launchFailure() const { return {}; }
    virtual int launchFailureStatus() const { return 1; }

    // `host NAME [INT]`.
    virtual bool hostCall(const std::string& name, std::optional<int> argument, std::string& error);
    // `host-reply NAME TEXT`: what the desktop host answers when the game asks for NAME.
    virtual void setHostReply(const std::string& name, const std::string& text) { hostReplies_[name] = text; }
    const std::string* hostReply(const std::string& name) const;
    // `set FIELD VALUE`.
    virtual bool setStateField(const std::string& field, const std::string& value, std::string& error);
    // `store KEY VALUE`.
    virtual bool storeValue(const std::string& key, const std::string& value, std::string& error);
    // `state` and `settings`: one JSON object each.
    virtual std::string stateJson() { return "{}"; }
    virtual std::string settingsJson() { return "{}"; }

    // The back key (Escape, the driver's `back`), before the game sees it: true when the host used it (to
    // close a page of its own), and the game then does not see it.
    virtual bool takeBackKey() { return false; }

    // --autoplay, once per frame before it runs: where the automatic player taps now, if anywhere.
    virtual std::optional<std::pair<float, float>> autoplayTap() { return std::nullopt; }
    // --autoplay --shots, after each frame: the name of a picture to take now (empty for none); finished
    // once the automatic player has seen its round through.
    virtual std::string autoplayShot(bool& finished) {
        finished = true;
        return {};
    }

private:
    std::map<std::string, std::string> hostReplies_;
};

} // namespace desktop
