#include "web/WebLoop.h"

#include "desktop/TestDriver.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/web/StbImageCodec.h"
#include "engine/platform/web/WebAudioEngine.h"
#include "engine/platform/web/WebGlRenderer.h"
#include "engine/platform/web/WebTextRasterizer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "web/WebPage.h"

#include <algorithm>
#include <emscripten.h>
#include <fstream>
#include <iostream>
#include <string_view>

namespace web {

namespace {
// Where the page puts what it fetched (the resource pack).
constexpr const char* kAssetsRoot = "/assets";
// A tab in the background or a slow device must not make the game jump ahead.
constexpr double kLongestStepMs = 100.0;
// Headless stepping gives the browser a moment after this many frames.
constexpr long kFramesBetweenBreaths = 120;
// The loop the page's keys and text go to.
WebLoop* running = nullptr;

EM_JS(void, offerFile, (const char* file), { Module.skylarkenOfferFile(UTF8ToString(file)); });
EM_JS(void, showKeyboard, (int open), { Module.skylarkenKeyboard(!!open); });
// What the page keeps for whoever measures it: each drawn frame's cost, and which frame first drew a scene.
EM_JS(void, frameDrawn, (double ms, int newScene), { Module.skylarkenFrameDrawn(ms, !!newScene); });
} // namespace

WebLoop::WebLoop(const desktop::DesktopOptions& options, desktop::DesktopGame& game)
    : GameDriverTarget(game), options_(options) {}

WebLoop::~WebLoop() {
    shutDown();
}

bool WebLoop::start() {
    engine::StbImageCodec::install();
    engine::TextRasterizer::setInstance(std::make_unique<engine::WebTextRasterizer>());
    engine::AudioEngine::setInstance(engine::WebAudioEngine::createOrSilent());
    // A script's screenshots read the frame back at any time.
    renderer_ = engine::WebGlRenderer::createForCanvas("#canvas", !options_.scriptFile.empty());
    if (!renderer_) {
        std::cerr << "skylarken: this browser has no WebGL\n";
        return false;
    }
    engine::WebGlRenderer::installOffscreen();
    int width = 0;
    int height = 0;
    WebPage::canvasSize(width, height);
    renderer_->setCanvasSize(width, height);
    input_ = engine::WebInput::create("#canvas", *this);
    engine::TextInputDispatcher::getInstance().setKeyboardListener(
        [](bool open) { showKeyboard(open ? 1 : 0); });
    running = this;

    skylarken::Game::Options start;
    start.dataDir = options_.dataDir;
    start.assetsDir = kAssetsRoot;
    start.packDir = kAssetsRoot;
    start.language = options_.language;
    start.seed = options_.seed;
    const engine::Size output = renderer_->getOutputSize();
    start.width = static_cast<int>(output.width);
    start.height = static_cast<int>(output.height);
    // A script draws only what it takes pictures of, as the desktop's headless driver does.
    start.renderer = options_.scriptFile.empty() ? renderer_.get() : nullptr;
    if (launch(options_, start) != 0) return false;
    // What the game saves reaches the browser's storage after each write.
    engine::SettingsStore::getInstance().setWriteListener([](const auto& result) {
        if (result.ok) WebPage::saveStorage();
    });
    return true;
}

void WebLoop::shutDown() {
    if (!running_ && !renderer_) return;
    running = nullptr;
    engine::TextInputDispatcher::getInstance().setKeyboardListener({});
    if (running_) running_->stop();
    running_.reset();
    engine::AudioEngine::setInstance(nullptr);
    engine::TextRasterizer::setInstance(nullptr);
    engine::OffscreenRenderer::setFactory(nullptr);
    input_.reset();
    renderer_.reset();
}

int WebLoop::run() {
    if (!start()) return game_.launchFailureStatus();
    if (!options_.scriptFile.empty()) {
        runScript();
        return 0;
    }
    lastTick_ = emscripten_get_now();
    // Played by hand the browser's animation ticks pace the frames; the automatic player runs on timers,
    // which a headless browser advances by itself.
    emscripten_set_main_loop_arg(&WebLoop::tick, this, options_.autoplay ? 60 : 0, 1);
    return 0;
}

void WebLoop::runScript() {
    desktop::TestDriver driver(*this, std::cout);
    std::ifstream script(options_.scriptFile);
    const int status = driver.run(script);
    if (status != 0) std::cout << "ERROR the script ended with status " << status << std::endl;
    if (running_ && !running_->stop()) {
        std::cerr << "skylarken: the settings could not be saved to "
                  << engine::SettingsStore::getInstance().filePath() << "; the last changes are lost\n";
    }
    WebPage::endDriver();
}

void WebLoop::tick(void* self) {
    auto& loop = *static_cast<WebLoop*>(self);
    const double now = emscripten_get_now();
    const double elapsed = std::min(kLongestStepMs, now - loop.lastTick_);
    loop.lastTick_ = now;
    loop.frame(static_cast<float>(elapsed / 1000.0));
    if (loop.hasEnded()) {
        // The game quit: a page cannot close, so the game starts again at its main menu.
        loop.shutDown();
        WebPage::saveStorage();
        if (!loop.start()) emscripten_cancel_main_loop();
    }
}

void WebLoop::frame(float dt) {
    int width = 0;
    int height = 0;
    WebPage::canvasSize(width, height);
    renderer_->setCanvasSize(width, height);
    running_->resize(width, height);
    if (options_.autoplay) autoplayTouch(frameCount_);
    const double begin = emscripten_get_now();
    running_->frame(dt);
    if (options_.scriptFile.empty()) {
        const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        frameDrawn(emscripten_get_now() - begin, scene != lastScene_ ? 1 : 0);
        lastScene_ = scene;
    }
    ++frameCount_;
    if (options_.autoplay) {
        bool finished = false;
        game_.autoplayShot(finished);
        if (finished) {
            // The automatic player has seen its round through (its SCORE line is out): a script ends with
            // it as the desktop's does; played on the page's own loop, the page stays at the menu.
            options_.autoplay = false;
            if (options_.scriptFile.empty())
                WebPage::endDriver();
            else
                running_->quit();
        }
    }
}

void WebLoop::keepPaceWithTheNetwork() {
    const double step = kFixedStep * 1000.0;
    const double now = emscripten_get_now();
    if (realTime_ || running_->waitingForNetwork()) {
        // The page's fetches are answered only while the browser runs its own tasks.
        emscripten_sleep(static_cast<unsigned>(std::max(0.0, lastFrame_ + step - now)));
    } else if (frameCount_ % kFramesBetweenBreaths == 0) {
        emscripten_sleep(0);
    }
    lastFrame_ = emscripten_get_now();
}

void WebLoop::runFrames(long count) {
    for (long i = 0; i < count && !hasEnded(); ++i) {
        keepPaceWithTheNetwork();
        frame(kFixedStep);
    }
}

void WebLoop::touchDown(engine::Point pixel) {
    touchPixel(skylarken::Game::TouchPhase::Began, pixel);
}

void WebLoop::touchMove(engine::Point pixel) {
    touchPixel(skylarken::Game::TouchPhase::Moved, pixel);
}

void WebLoop::touchUp(engine::Point pixel) {
    touchPixel(skylarken::Game::TouchPhase::Ended, pixel);
}

void WebLoop::enterBackground() {
    GameDriverTarget::enterBackground();
    WebPage::saveStorage();
}

bool WebLoop::screenshot(const std::string& file, std::string& error) {
    if (!drawPicture(*renderer_, file, error)) return false;
    // The page hands the picture to whoever drives it: the file lives in the page's memory only.
    offerFile(file.c_str());
    return true;
}

} // namespace web

// The page's text field and its history's back, between frames; and the driver's questions that run no
// frame (state, settings, dump), for a test that plays the page by its own touches.
extern "C" {
EMSCRIPTEN_KEEPALIVE int skylarken_driver_command(const char* line) {
    const std::string_view command(line);
    if (!web::running || (command != "state" && command != "settings" && command != "dump")) return 0;
    desktop::TestDriver driver(*web::running, std::cout);
    return driver.execute(command) == desktop::TestDriver::Result::Continue ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void skylarken_type_text(const char* text) {
    if (web::running) web::running->typeText(text);
}
EMSCRIPTEN_KEEPALIVE void skylarken_key_return() {
    if (web::running) web::running->keyReturn();
}
EMSCRIPTEN_KEEPALIVE void skylarken_key_backspace() {
    engine::TextInputDispatcher::getInstance().deleteBackward();
}
EMSCRIPTEN_KEEPALIVE void skylarken_back_key() {
    if (web::running) web::running->backKey();
}
}
