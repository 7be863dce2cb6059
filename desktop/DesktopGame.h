#pragma once

#include "desktop/DesktopOptions.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine {
class Application;
}

namespace desktop {

// What the desktop program runs: the application object and the game's side of the test driver. The game
// supplies one (with its host); until then the engine's demo does. Every driver hook has a default that
// reports what exists without a game: no host entries, no app-state fields, an empty store.
class DesktopGame {
public:
    virtual ~DesktopGame() = default;

    // Called once, after the engine is set up (file search paths, writable path, seed) and before launch.
    virtual void configure(const DesktopOptions& options) { (void)options; }
    // The application object; the desktop loop launches it and keeps it until the program ends.
    virtual std::unique_ptr<engine::Application> createApplication() = 0;
    // When the launch failed: the program's one error line (after "skylarken: ") and its exit status.
    virtual std::string launchFailure() const { return "the application did not start"; }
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
