/*
 * Carries one run of the desktop program from its command line to its exit status. runDesktop
 * parses the flags and picks the game or the asset viewer; run then sets up the platform, hands
 * control to one of several ways of producing frames, and finishes with the frame times, the
 * picture and the shut-down. Whichever way is taken, the game advances through frame, which takes
 * input, steps the game and presents. The renderer is made before the game is launched and
 * released after it, because the game may be given a plain pointer to it.
 */
#include "desktop/DesktopLoop.h"

#include "desktop/AssetViewerGame.h"
#include "desktop/TestDriver.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/sdl/SdlAudioEngine.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace desktop {

namespace {
constexpr float kDesignWidth = 1080.0f;
constexpr float kDesignHeight = 1920.0f;
// A window dragged or stopped in a debugger must not make the game jump ahead.
constexpr float kLongestWindowStep = 0.1f;

// The folder of the running program, where the build puts the resource pack; empty when unknown.
std::string programFolder() {
    // On Linux this link names the running executable. Where it cannot be read, error is set and
    // the caller gets an empty folder instead of an exception.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

// The assets of the source tree the program was built from, else "assets" in the current directory.
std::string defaultAssetsDir() {
    const std::filesystem::path built = std::filesystem::path(SKYLARKEN_SOURCE_DIR) / "assets";
    std::error_code error;
    return std::filesystem::is_directory(built, error) ? built.string() : std::string("assets");
}
} // namespace

DesktopLoop::DesktopLoop(const DesktopOptions& options, DesktopGame& game)
    : GameDriverTarget(game), options_(options) {}

DesktopLoop::~DesktopLoop() {
    // Has work left when run returned early on a failed launch, which leaves a renderer but no
    // game.
    shutDown();
}

int DesktopLoop::start() {
    if (options_.headless) {
        // No display and no sound device are needed, and none is touched.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // SDL picks its drivers when video and audio are initialised, so both hints have to be set
        // before anything below does that.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    engine::SdlImageCodec::install();
    engine::SdlOffscreenRenderer::install();
    engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
    if (options_.headless) {
        // The surface is the design size times the scale, rounded: 0.5 gives 540 by 960. A scale
        // of 0.0001 would round to 0 by 0, so each side is held at 1 pixel or more.
        const int width = std::max(1, static_cast<int>(std::lround(kDesignWidth * options_.renderScale)));
        const int height = std::max(1, static_cast<int>(std::lround(kDesignHeight * options_.renderScale)));
        renderer_ = engine::SdlRenderer::createOffscreen(width, height);
        if (renderer_) renderer_->setTextureScale(options_.renderScale);
        engine::AudioEngine::setInstance(std::make_unique<engine::SilentAudioEngine>());
    } else {
        window_ = engine::SdlWindow::create("Sky Larken", kWindowWidth, kWindowHeight);
        if (!window_) {
            std::cerr << "skylarken: no display; run with --headless\n";
            return 1;
        }
        renderer_ = engine::SdlRenderer::createForWindow(window_->get());
        engine::AudioEngine::setInstance(engine::SdlAudioEngine::createOrSilent());
    }
    if (!renderer_) return 1;

    skylarken::Game::Options start;
    start.dataDir = options_.dataDir;
    start.assetsDir = options_.assetsDir.empty() ? defaultAssetsDir() : options_.assetsDir;
    // Art given with --assets is shown as it is on disk, never shadowed by the built pack.
    if (options_.assetsDir.empty()) start.packDir = programFolder();
    start.language = options_.language;
    start.seed = options_.seed;
    const engine::Size output = renderer_->getOutputSize();
    start.width = static_cast<int>(output.width);
    start.height = static_cast<int>(output.height);
    // Reads as (window_ || drawEveryFrame) ? renderer : nullptr. Without a renderer the headless
    // game steps without drawing, and a picture is drawn only by screenshot.
    start.renderer = window_ || options_.drawEveryFrame ? renderer_.get() : nullptr;
    return launch(options_, start);
}

// Releases in the reverse of the start: the game stops while audio, text and renderer are still
// there for it, the renderer goes before the window it draws into, and SDL comes last.
bool DesktopLoop::shutDown() {
    // Makes a second call, such as the destructor's after a complete run, do nothing and report
    // success.
    if (renderer_ == nullptr && running_ == nullptr) return true;
    // The result of stop has to be fetched before the reset destroys the game. Where the launch
    // failed there is no game, and so nothing that could be left unsaved.
    const bool saved = running_ == nullptr || running_->stop();
    running_.reset();
    engine::AudioEngine::setInstance(nullptr);
    engine::TextRasterizer::setInstance(nullptr);
    engine::OffscreenRenderer::setFactory(nullptr);
    renderer_.reset();
    window_.reset();
    SDL_Quit();
    return saved;
}

int DesktopLoop::run() {
    // Made before the start, so that its room is not made during the first frames.
    if (!options_.frameTimesFile.empty())
        frameTimes_ = std::make_unique<FrameTimeLog>(static_cast<std::size_t>(options_.frames.value_or(0)));
    int status = start();
    if (status != 0) return status;
    // The order of these tests is the precedence. A script wins over --frames, so with both flags
    // the count only sets how much room the frame time log reserves.
    if (!options_.scriptFile.empty()) {
        status = runScript();
    } else if (options_.frames) {
        runFrames(*options_.frames);
    } else if (window_) {
        runWindow();
    } else if (!options_.screenshot.empty()) {
        runFrames(kScreenshotFrame);
    } else {
        while (!running_->hasEnded())
            runFrames(1);
    }
    // From here on each failure is printed, but it changes the status only while that is still 0,
    // so a script's own failure status is not replaced by a later one.
    if (frameTimes_ && !frameTimes_->write(options_.frameTimesFile)) {
        std::cerr << "skylarken: cannot write the frame times to " << options_.frameTimesFile << "\n";
        if (status == 0) status = 1;
    }
    // Has to come before shutDown, which releases the renderer the picture is drawn with. After a
    // failure no picture is taken.
    if (status == 0 && !options_.screenshot.empty()) {
        std::string error;
        if (!screenshot(options_.screenshot, error)) {
            std::cerr << "skylarken: " << error << "\n";
            status = 1;
        }
    }
    if (!shutDown()) {
        std::cerr << "skylarken: the settings could not be saved to "
                  << engine::SettingsStore::getInstance().filePath() << "; the last changes are lost\n";
        if (status == 0) status = kSettingsNotSavedStatus;
    }
    return status;
}

int DesktopLoop::runScript() {
    TestDriver driver(*this, std::cout);
    if (options_.scriptFile == "-") return driver.run(std::cin);
    std::ifstream script(options_.scriptFile);
    if (!script) {
        // Goes to standard output, the stream the driver is given, so a reader of the driver's
        // output sees this error too.
        std::cout << "ERROR cannot read script " << options_.scriptFile << std::endl;
        return 1;
    }
    return driver.run(script);
}

void DesktopLoop::frame(float dt) {
    if (!window_) keepPaceWithTheNetwork();
    if (frameTimes_) frameTimes_->began();
    if (window_) {
        // Polling calls the touch and quit methods of this object, so input reaches the game
        // before it steps in this same frame. The output size is passed on every time, which
        // covers a window resized since the last frame.
        window_->pollEvents(*this);
        const engine::Size output = renderer_->getOutputSize();
        running_->resize(static_cast<int>(output.width), static_cast<int>(output.height));
    }
    // The count is raised only after the step, so the first frame is number 0 here.
    if (options_.autoplay) autoplayTouch(frameCount_);
    running_->frame(dt);
    ++frameCount_;
    if (options_.autoplay && !options_.shotsDir.empty()) autoplayShot();
    // Lies inside the timed span, so a windowed frame's logged time includes presenting.
    if (window_) renderer_->present();
    if (frameTimes_) frameTimes_->ended();
}

// Holds a frame back until one step, about 16.7 ms, after the last one was let through. If that
// was at 100 ms and it is now 105 ms, the sleep ends at about 116.7 ms; at 120 ms there is none.
// lastFrame_ is set even when no wait was due, so pacing that begins later measures from the
// latest frame, and it takes the real time, so a late frame is not made up for by shorter ones.
void DesktopLoop::keepPaceWithTheNetwork() {
    const auto now = std::chrono::steady_clock::now();
    const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<float>(kFixedStep));
    if ((realTime_ || running_->waitingForNetwork()) && now < lastFrame_ + step) {
        std::this_thread::sleep_until(lastFrame_ + step);
    }
    lastFrame_ = std::chrono::steady_clock::now();
}

// An empty name means no picture is due after this frame. A picture that fails is reported and the
// round goes on; the game is told to quit only after the last picture has been tried.
void DesktopLoop::autoplayShot() {
    bool finished = false;
    const std::string name = game_.autoplayShot(finished);
    if (!name.empty()) {
        std::filesystem::create_directories(options_.shotsDir);
        const std::string file = options_.shotsDir + "/" + name + ".png";
        std::string error;
        if (screenshot(file, error))
            std::cout << "SHOT " << file << std::endl;
        else
            std::cerr << "skylarken: " << error << "\n";
    }
    if (finished) running_->quit();
}

// Closing the window sets only quitRequested_ and does not tell the game, so both have to be
// asked.
bool DesktopLoop::hasEnded() const {
    return quitRequested_ || GameDriverTarget::hasEnded();
}

void DesktopLoop::runFrames(long count) {
    for (long i = 0; i < count && !hasEnded(); ++i) {
        // The step is fixed even with a window open, so a count of frames stands for the same game
        // time on any machine: 60 frames are one second.
        frame(kFixedStep);
    }
}

void DesktopLoop::runWindow() {
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!hasEnded()) {
        const Uint64 now = SDL_GetPerformanceCounter();
        // The step is the time since the previous pass began, its delay included. A stall of 2 s
        // reaches the game as 0.1 s.
        const float dt = std::min(kLongestWindowStep,
                                  static_cast<float>(static_cast<double>(now - last) / ticksPerSecond));
        last = now;
        frame(dt);
        const double interval = running_->frameInterval();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
        // The delay is cut to whole milliseconds: with 16.67 ms per frame and 4.2 ms spent, 12.47
        // becomes 12. The test also keeps a negative rest from turning into a huge unsigned delay.
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
}

void DesktopLoop::touchDown(engine::Point pixel) {
    touchPixel(skylarken::Game::TouchPhase::Began, pixel);
}

void DesktopLoop::touchMove(engine::Point pixel) {
    touchPixel(skylarken::Game::TouchPhase::Moved, pixel);
}

void DesktopLoop::touchUp(engine::Point pixel) {
    touchPixel(skylarken::Game::TouchPhase::Ended, pixel);
}

bool DesktopLoop::screenshot(const std::string& file, std::string& error) {
    return drawPicture(*renderer_, file, error);
}

int runDesktop(int argc, const char* const* argv, DesktopGame& game) {
    DesktopOptions options;
    std::string error;
    if (!DesktopOptions::parse(argc, argv, options, error)) {
        std::cerr << "skylarken: " << error << "\n" << DesktopOptions::usage();
        return 2;
    }
    // Looked at only after the whole command line was parsed, so a bad flag next to --help still
    // ends with status 2.
    if (options.help) {
        std::cout << DesktopOptions::usage();
        return 0;
    }
    if (!options.viewFile.empty()) {
        // Declared before the loop so that it is destroyed after it, since the loop uses the
        // viewer as its game.
        AssetViewerGame viewer(options);
        DesktopLoop loop(viewer.loopOptions(), viewer);
        return loop.run();
    }
    DesktopLoop loop(options, game);
    return loop.run();
}

} // namespace desktop
