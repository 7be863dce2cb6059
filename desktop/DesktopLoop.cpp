#include "desktop/DesktopLoop.h"

#include "desktop/AssetViewerGame.h"
#include "desktop/SceneDump.h"
#include "desktop/TestDriver.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/Language.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/headless/SilentAudioEngine.h"
#include "engine/platform/sdl/SdlAudioEngine.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace desktop {

namespace {
constexpr int kMouseTouchId = 0;
constexpr float kDesignWidth = 1080.0f;
constexpr float kDesignHeight = 1920.0f;
// A window dragged or stopped in a debugger must not make the game jump ahead.
constexpr float kLongestWindowStep = 0.1f;

// The assets of the source tree the program was built from, else "assets" in the current directory.
std::string defaultAssetsDir() {
    const std::filesystem::path built = std::filesystem::path(SKYLARKEN_SOURCE_DIR) / "assets";
    std::error_code error;
    return std::filesystem::is_directory(built, error) ? built.string() : std::string("assets");
}
} // namespace

DesktopLoop::DesktopLoop(const DesktopOptions& options, DesktopGame& game) : options_(options), game_(game) {}

DesktopLoop::~DesktopLoop() {
    shutDown();
}

int DesktopLoop::start() {
    if (options_.headless) {
        // No display and no sound device are needed, and none is touched.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    engine::SdlImageCodec::install();
    engine::SdlOffscreenRenderer::install();
    engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
    if (options_.seed) engine::Random::seed(*options_.seed);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAssetsRoot(options_.assetsDir.empty() ? defaultAssetsDir() : options_.assetsDir);
    if (!options_.dataDir.empty()) files.setWritablePath(options_.dataDir);
    if (!options_.language.empty()) engine::Language::setOverride(options_.language);

    if (options_.headless) {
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

    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(renderer_->getOutputSize());
    director->setRenderer(window_ || options_.drawEveryFrame ? renderer_.get() : nullptr);

    game_.configure(options_);
    application_ = game_.createApplication();
    if (!application_ || !application_->applicationDidFinishLaunching()) {
        std::cerr << "skylarken: " << game_.launchFailure() << "\n";
        return game_.launchFailureStatus();
    }
    return 0;
}

bool DesktopLoop::shutDown() {
    if (renderer_ == nullptr && application_ == nullptr) return true;
    // A screen still waiting for a reply dies now, not after the engine's singletons at exit.
    engine::HttpClient::getInstance().cancelAll();
    engine::Director::destroyInstance();
    application_.reset();
    const bool saved = engine::SettingsStore::getInstance().drain();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::defaultPool().clear();
    engine::AudioEngine::setInstance(nullptr);
    engine::TextRasterizer::setInstance(nullptr);
    engine::OffscreenRenderer::setFactory(nullptr);
    renderer_.reset();
    window_.reset();
    SDL_Quit();
    return saved;
}

int DesktopLoop::run() {
    int status = start();
    if (status != 0) return status;
    if (!options_.scriptFile.empty()) {
        status = runScript();
    } else if (options_.frames) {
        runFrames(*options_.frames);
    } else if (window_) {
        runWindow();
    } else if (!options_.screenshot.empty()) {
        runFrames(kScreenshotFrame);
    } else {
        while (!engine::Director::getInstance()->hasEnded())
            runFrames(1);
    }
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
        std::cout << "ERROR cannot read script " << options_.scriptFile << std::endl;
        return 1;
    }
    return driver.run(script);
}

void DesktopLoop::frame(float dt) {
    engine::Director* director = engine::Director::getInstance();
    if (window_) {
        window_->pollEvents(*this);
        director->setFrameSize(renderer_->getOutputSize());
    }
    if (options_.autoplay) {
        // A tap is down for one frame, then up, as the driver's tap.
        if (autoplayDown_) {
            touch(TouchPhase::Up, autoplayAt_.first, autoplayAt_.second);
            autoplayDown_ = false;
        } else if (auto tap = game_.autoplayTap()) {
            autoplayAt_ = *tap;
            // Frame numbers make a played round replayable as a driver script.
            std::cout << "AUTOPLAY tap " << frameCount_ << " " << tap->first << " " << tap->second
                      << std::endl;
            touch(TouchPhase::Down, tap->first, tap->second);
            autoplayDown_ = true;
        }
    }
    if (!window_) keepPaceWithTheNetwork();
    director->step(dt);
    ++frameCount_;
    if (options_.autoplay && !options_.shotsDir.empty()) autoplayShot();
    if (window_) renderer_->present();
}

void DesktopLoop::keepPaceWithTheNetwork() {
    const auto now = std::chrono::steady_clock::now();
    const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<float>(kFixedStep));
    if ((realTime_ || engine::HttpClient::getInstance().outstandingCount() > 0) && now < lastFrame_ + step) {
        std::this_thread::sleep_until(lastFrame_ + step);
    }
    lastFrame_ = std::chrono::steady_clock::now();
}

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
    if (finished) engine::Director::getInstance()->end();
}

bool DesktopLoop::hasEnded() const {
    return quitRequested_ || engine::Director::getInstance()->hasEnded();
}

void DesktopLoop::runFrames(long count) {
    for (long i = 0; i < count && !quitRequested_ && !engine::Director::getInstance()->hasEnded(); ++i) {
        frame(kFixedStep);
    }
}

void DesktopLoop::runWindow() {
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quitRequested_ && !engine::Director::getInstance()->hasEnded()) {
        const Uint64 now = SDL_GetPerformanceCounter();
        const float dt = std::min(kLongestWindowStep,
                                  static_cast<float>(static_cast<double>(now - last) / ticksPerSecond));
        last = now;
        frame(dt);
        const double interval = engine::Director::getInstance()->getAnimationInterval();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
}

void DesktopLoop::touch(TouchPhase phase, float x, float y) {
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    const engine::Point location{x, y};
    switch (phase) {
    case TouchPhase::Down:
        touches->touchBegan(kMouseTouchId, location);
        break;
    case TouchPhase::Move:
        touches->touchMoved(kMouseTouchId, location);
        break;
    case TouchPhase::Up:
        touches->touchEnded(kMouseTouchId, location);
        break;
    }
}

void DesktopLoop::touchDown(engine::Point pixel) {
    const engine::Point p = engine::Director::getInstance()->convertFrameToDesign(pixel);
    touch(TouchPhase::Down, p.x, p.y);
}

void DesktopLoop::touchMove(engine::Point pixel) {
    const engine::Point p = engine::Director::getInstance()->convertFrameToDesign(pixel);
    touch(TouchPhase::Move, p.x, p.y);
}

void DesktopLoop::touchUp(engine::Point pixel) {
    const engine::Point p = engine::Director::getInstance()->convertFrameToDesign(pixel);
    touch(TouchPhase::Up, p.x, p.y);
}

void DesktopLoop::backKey() {
    if (game_.takeBackKey()) return;
    engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
}

void DesktopLoop::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    application_->applicationDidEnterBackground();
}

void DesktopLoop::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    application_->applicationWillEnterForeground();
}

void DesktopLoop::typeText(const std::string& text) {
    engine::TextInputDispatcher::getInstance().insertText(text);
}

void DesktopLoop::keyReturn() {
    engine::TextInputDispatcher::getInstance().returnPressed();
}

bool DesktopLoop::screenshot(const std::string& file, std::string& error) {
    engine::Director::getInstance()->drawScene(*renderer_);
    engine::Image image;
    if (!renderer_->readPixels(image) || !image.saveToFile(file)) {
        error = "cannot write screenshot " + file;
        return false;
    }
    return true;
}

std::string DesktopLoop::dumpScene() {
    return SceneDump::toJson(engine::Director::getInstance()->getRunningScene());
}

bool DesktopLoop::hostCall(const std::string& name, std::optional<int> argument, std::string& error) {
    return game_.hostCall(name, argument, error);
}

void DesktopLoop::setHostReply(const std::string& name, const std::string& text) {
    game_.setHostReply(name, text);
}

bool DesktopLoop::setStateField(const std::string& field, const std::string& value, std::string& error) {
    return game_.setStateField(field, value, error);
}

bool DesktopLoop::storeValue(const std::string& key, const std::string& value, std::string& error) {
    return game_.storeValue(key, value, error);
}

std::string DesktopLoop::stateJson() {
    return game_.stateJson();
}

std::string DesktopLoop::settingsJson() {
    return game_.settingsJson();
}

int runDesktop(int argc, const char* const* argv, DesktopGame& game) {
    DesktopOptions options;
    std::string error;
    if (!DesktopOptions::parse(argc, argv, options, error)) {
        std::cerr << "skylarken: " << error << "\n" << DesktopOptions::usage();
        return 2;
    }
    if (options.help) {
        std::cout << DesktopOptions::usage();
        return 0;
    }
    if (!options.viewFile.empty()) {
        AssetViewerGame viewer(options);
        DesktopLoop loop(viewer.loopOptions(), viewer);
        return loop.run();
    }
    DesktopLoop loop(options, game);
    return loop.run();
}

} // namespace desktop
