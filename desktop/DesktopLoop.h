#pragma once

#include "desktop/DesktopGame.h"
#include "desktop/DesktopOptions.h"
#include "desktop/FrameTimeLog.h"
#include "desktop/GameDriverTarget.h"
#include "engine/platform/sdl/SdlWindow.h"

#include <chrono>
#include <memory>

namespace engine {
class SdlRenderer;
} // namespace engine

namespace desktop {

// Runs the game's application on the desktop. With a window: 1080 x 1920 design space shown whole in
// a 540 x 960 window of any later size, 60 frames per second, mouse as touch, Escape as back,
// minimise/restore as background/foreground, quit on close. Headless: an offscreen software surface of
// the design size times the render scale, a fixed step of 1/60 s as fast as the CPU allows, drawing only
// when a picture is asked for (or every frame with --draw-every-frame), silent audio; while the HTTP
// client has requests outstanding, though, no faster than real time, so a server's replies come after
// as many frames as on a device; and so throughout while the driver asks for real time, so that programs
// meeting on a server (the world race's matchmaking) wait as long between requests as devices do.
// Then: a driver script, or --frames N (or, with a window, until it closes; headless, frame 60 with only
// --screenshot, else until the app ends), then the --screenshot. The app ends when the game quits (the
// host's toQuitGame); the settings are flushed on the way out. With --frame-times, when each frame began and
// ended (a headless frame's wait for the network left out) goes to that file as the run ends.
class DesktopLoop : public GameDriverTarget, private engine::SdlWindow::Listener {
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr int kWindowWidth = 540;
    static constexpr int kWindowHeight = 960;
    // Headless --screenshot without --frames: the picture of this frame.
    static constexpr long kScreenshotFrame = 60;
    // The run ended, but its last settings did not reach the disk (disk full, file size limit).
    static constexpr int kSettingsNotSavedStatus = 4;

    DesktopLoop(const DesktopOptions& options, DesktopGame& game);
    ~DesktopLoop() override;

    // The whole program: exit status 0; on a failed launch the game's failure status (1 unless it says
    // otherwise); 1 on a failed start, a bad script or a failed screenshot; kSettingsNotSavedStatus when
    // the run went well but its settings were not saved.
    int run();

    // DriverTarget
    void runFrames(long count) override;
    void setRealTime(bool on) override { realTime_ = on; }
    bool hasEnded() const override;
    bool screenshot(const std::string& file, std::string& error) override;
    // The driver's and the window's alike.
    void backKey() override { GameDriverTarget::backKey(); }
    void enterBackground() override { GameDriverTarget::enterBackground(); }
    void enterForeground() override { GameDriverTarget::enterForeground(); }

private:
    // 0, or the exit status of a failed start.
    int start();
    // False when the last settings did not reach the disk.
    bool shutDown();
    void frame(float dt);
    int runScript();
    void runWindow();
    void autoplayShot();
    // Headless: waits out the rest of a real frame while a request is outstanding or real time is asked for.
    void keepPaceWithTheNetwork();

    // SdlWindow::Listener: pixels are output pixels.
    void touchDown(engine::Point pixel) override;
    void touchMove(engine::Point pixel) override;
    void touchUp(engine::Point pixel) override;
    void quit() override { quitRequested_ = true; }

    DesktopOptions options_;
    std::unique_ptr<engine::SdlWindow> window_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<FrameTimeLog> frameTimes_;
    bool quitRequested_ = false;
    bool realTime_ = false;
    long frameCount_ = 0;
    std::chrono::steady_clock::time_point lastFrame_;
};

// main() of a desktop program: parses the flags (usage and status 2 on a bad one) and runs game, or with
// --view the asset viewer.
int runDesktop(int argc, const char* const* argv, DesktopGame& game);

} // namespace desktop
