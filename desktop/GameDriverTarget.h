#pragma once

#include "desktop/DesktopGame.h"
#include "desktop/DriverTarget.h"
#include "engine/base/Point.h"
#include "engine/render/Image.h"
#include "engine/runtime/Director.h"

#include <memory>
#include <skylarken/Game.h>
#include <utility>

namespace desktop {

// What the test driver drives in any host of the game: the running game (through the library's public
// API) and the game's own driver hooks. The host's loop (the desktop's, the browser page's) adds frames,
// real time and pictures, and starts the game into running_.
class GameDriverTarget : public DriverTarget {
public:
    explicit GameDriverTarget(DesktopGame& game) : game_(game) {}

    bool hasEnded() const override;
    void touch(TouchPhase phase, float x, float y) override;
    void backKey() override;
    void enterBackground() override;
    void enterForeground() override;
    void typeText(const std::string& text) override;
    void keyReturn() override;
    std::string dumpScene() override;
    bool hostCall(const std::string& name, std::optional<int> argument, std::string& error) override;
    void setHostReply(const std::string& name, const std::string& text) override;
    bool setStateField(const std::string& field, const std::string& value, std::string& error) override;
    bool storeValue(const std::string& key, const std::string& value, std::string& error) override;
    std::string stateJson() override;
    std::string settingsJson() override;

protected:
    // Configures the game from the program's options, completes start with the game's own options and
    // starts it into running_; 0, or the exit status of a failed start, whose line went to standard error.
    int launch(const DesktopOptions& options, skylarken::Game::Options start);
    // A finger of the window or page at output pixel.
    void touchPixel(skylarken::Game::TouchPhase phase, engine::Point pixel);
    // Draws the scene with renderer (one that can read its pixels back) and writes the PNG; false with the
    // reason in error.
    template <typename PictureRenderer>
    static bool drawPicture(PictureRenderer& renderer, const std::string& file, std::string& error) {
        engine::Director::getInstance()->drawScene(renderer);
        engine::Image image;
        if (!renderer.readPixels(image) || !image.saveToFile(file)) {
            error = "cannot write screenshot " + file;
            return false;
        }
        return true;
    }
    // --autoplay, before each frame: the automatic player's touch, a tap down for one frame and then up, as
    // the driver's tap; each tap prints "AUTOPLAY tap FRAME X Y", so a played round replays as a script.
    void autoplayTouch(long frame);

    DesktopGame& game_;
    std::unique_ptr<skylarken::Game> running_;

private:
    bool autoplayDown_ = false;
    std::pair<float, float> autoplayAt_;
};

} // namespace desktop
