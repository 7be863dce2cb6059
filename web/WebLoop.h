#pragma once

#include "desktop/DesktopGame.h"
#include "desktop/DesktopOptions.h"
#include "desktop/GameDriverTarget.h"
#include "engine/platform/web/WebInput.h"

#include <memory>

namespace engine {
class Scene;
class WebGlRenderer;
} // namespace engine

namespace web {

// Runs the game in the browser's page: the 1080 x 1920 design space shown whole on the page's canvas, sized
// to the viewport in output pixels (devicePixelRatio), letterboxed. Played by hand, one frame per animation
// tick of the browser (dt from its clock), the finger or mouse as the touch, Escape or the browser's back as
// the back key, the page hidden as background. With a driver script (the page's script=), the script runs
// as the desktop's headless driver does, a fixed step of 1/60 s as fast as the page allows, yielding to the
// browser between frames while a server's reply is awaited (no faster than real time then) and now and then
// otherwise, so that the page stays alive; with autoplay, frames run on timers, which a headless browser
// advances by itself. What the game saves goes to the browser's storage after each write. The game's quit
// starts it again at its main menu: a page cannot close itself.
class WebLoop : public desktop::GameDriverTarget, private engine::WebInput::Listener {
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;

    WebLoop(const desktop::DesktopOptions& options, desktop::DesktopGame& game);
    ~WebLoop() override;

    // Starts the game and hands the page's loop over to the browser; the exit status of a failed start.
    int run();

    // DriverTarget
    void runFrames(long count) override;
    void setRealTime(bool on) override { realTime_ = on; }
    bool screenshot(const std::string& file, std::string& error) override;
    // The driver's and the page's alike; going to the background also saves to the browser's storage.
    void backKey() override { GameDriverTarget::backKey(); }
    void enterBackground() override;
    void enterForeground() override { GameDriverTarget::enterForeground(); }

private:
    bool start();
    void shutDown();
    void frame(float dt);
    void runScript();
    static void tick(void* self);
    // Headless stepping: waits out the rest of a real frame while a request is outstanding or real time is
    // asked for, and gives the browser a moment every so often in any case.
    void keepPaceWithTheNetwork();

    // WebInput::Listener: pixels are output pixels.
    void touchDown(engine::Point pixel) override;
    void touchMove(engine::Point pixel) override;
    void touchUp(engine::Point pixel) override;

    desktop::DesktopOptions options_;
    std::unique_ptr<engine::WebGlRenderer> renderer_;
    std::unique_ptr<engine::WebInput> input_;
    bool realTime_ = false;
    long frameCount_ = 0;
    double lastTick_ = 0.0;
    double lastFrame_ = 0.0;
    const engine::Scene* lastScene_ = nullptr; // the scene the last drawn frame showed
};

} // namespace web
