#include "web/WebLoop.h"

#include "desktop/SceneDump.h"
#include "desktop/TestDriver.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/Language.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/web/StbImageCodec.h"
#include "engine/platform/web/WebGlRenderer.h"
#include "engine/platform/web/WebTextRasterizer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/resources/ResPackReadHook.h"
#include "web/WebPage.h"

#include <emscripten.h>

#include <algorithm>
#include <fstream>
#include <iostream>

namespace web {

namespace {
constexpr int kTouchId = 0;
// Where the page puts what it fetched and what the browser keeps.
constexpr const char* kAssetsRoot = "/assets";
constexpr const char* kDataDir = "/data/";
// A tab in the background or a slow device must not make the game jump ahead.
constexpr double kLongestStepMs = 100.0;
// Headless stepping gives the browser a moment after this many frames.
constexpr long kFramesBetweenBreaths = 120;

EM_JS(void, offerFile, (const char* file), { Module.skylarkenOfferFile(UTF8ToString(file)); });
} // namespace

WebLoop::WebLoop(const desktop::DesktopOptions& options, desktop::DesktopGame& game)
    : options_(options), game_(game) {}

WebLoop::~WebLoop() {
    shutDown();
}

bool WebLoop::start() {
    engine::StbImageCodec::install();
    engine::TextRasterizer::setInstance(std::make_unique<engine::WebTextRasterizer>());
    if (options_.seed) engine::Random::seed(*options_.seed);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAssetsRoot(kAssetsRoot);
    files.setWritablePath(kDataDir);
    if (!options_.language.empty()) engine::Language::setOverride(options_.language);
    // The pack the page fetched is in the assets root: its entries answer first.
    game::ResPackReadHook::install();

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

    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(renderer_->getOutputSize());
    // A script draws only what it takes pictures of, as the desktop's headless driver does.
    director->setRenderer(options_.scriptFile.empty() ? renderer_.get() : nullptr);

    engine::SettingsStore::getInstance().setWriteListener([](const auto& result) {
        if (!result.ok) return;
        WebPage::saveStorage();
    });
    game_.configure(options_);
    application_ = game_.createApplication();
    if (!application_ || !application_->applicationDidFinishLaunching()) {
        std::cerr << "skylarken: " << game_.launchFailure() << "\n";
        return false;
    }
    return true;
}

void WebLoop::shutDown() {
    if (!application_ && !renderer_) return;
    engine::HttpClient::getInstance().cancelAll();
    engine::Director::destroyInstance();
    application_.reset();
    engine::SettingsStore::getInstance().drain();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::defaultPool().clear();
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
    engine::SettingsStore::getInstance().drain();
    WebPage::endDriver();
}

void WebLoop::tick(void* self) {
    auto& loop = *static_cast<WebLoop*>(self);
    const double now = emscripten_get_now();
    const double elapsed = std::min(kLongestStepMs, now - loop.lastTick_);
    loop.lastTick_ = now;
    int width = 0;
    int height = 0;
    WebPage::canvasSize(width, height);
    loop.renderer_->setCanvasSize(width, height);
    loop.frame(static_cast<float>(elapsed / 1000.0));
    if (engine::Director::getInstance()->hasEnded()) {
        // The game quit: a page cannot close, so the game starts again at its main menu.
        WebPage::saveStorage();
        loop.shutDown();
        if (!loop.start()) emscripten_cancel_main_loop();
    }
}

void WebLoop::frame(float dt) {
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(renderer_->getOutputSize());
    if (options_.autoplay) {
        // A tap is down for one frame, then up, as the driver's tap.
        if (autoplayDown_) {
            touch(TouchPhase::Up, autoplayAt_.first, autoplayAt_.second);
            autoplayDown_ = false;
        } else if (auto tap = game_.autoplayTap()) {
            autoplayAt_ = *tap;
            std::cout << "AUTOPLAY tap " << frameCount_ << " " << tap->first << " " << tap->second << std::endl;
            touch(TouchPhase::Down, tap->first, tap->second);
            autoplayDown_ = true;
        }
    }
    director->step(dt);
    ++frameCount_;
    if (options_.autoplay) {
        bool finished = false;
        game_.autoplayShot(finished);
        if (finished) {
            options_.autoplay = false;
            WebPage::endDriver();
        }
    }
}

void WebLoop::keepPaceWithTheNetwork() {
    const double step = kFixedStep * 1000.0;
    const double now = emscripten_get_now();
    if (realTime_ || engine::HttpClient::getInstance().outstandingCount() > 0) {
        // The page's fetches are answered only while the browser runs its own tasks.
        emscripten_sleep(static_cast<unsigned>(std::max(0.0, lastFrame_ + step - now)));
    } else if (frameCount_ % kFramesBetweenBreaths == 0) {
        emscripten_sleep(0);
    }
    lastFrame_ = emscripten_get_now();
}

bool WebLoop::hasEnded() const {
    return engine::Director::getInstance()->hasEnded();
}

void WebLoop::runFrames(long count) {
    for (long i = 0; i < count && !engine::Director::getInstance()->hasEnded(); ++i) {
        keepPaceWithTheNetwork();
        frame(kFixedStep);
    }
}

void WebLoop::touch(TouchPhase phase, float x, float y) {
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    const engine::Point location{x, y};
    switch (phase) {
    case TouchPhase::Down:
        touches->touchBegan(kTouchId, location);
        break;
    case TouchPhase::Move:
        touches->touchMoved(kTouchId, location);
        break;
    case TouchPhase::Up:
        touches->touchEnded(kTouchId, location);
        break;
    }
}

void WebLoop::touchDown(engine::Point pixel) {
    const engine::Point p = engine::Director::getInstance()->convertFrameToDesign(pixel);
    touch(TouchPhase::Down, p.x, p.y);
}

void WebLoop::touchMove(engine::Point pixel) {
    const engine::Point p = engine::Director::getInstance()->convertFrameToDesign(pixel);
    touch(TouchPhase::Move, p.x, p.y);
}

void WebLoop::touchUp(engine::Point pixel) {
    const engine::Point p = engine::Director::getInstance()->convertFrameToDesign(pixel);
    touch(TouchPhase::Up, p.x, p.y);
}

void WebLoop::backKey() {
    if (game_.takeBackKey()) return;
    engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
}

void WebLoop::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    application_->applicationDidEnterBackground();
    WebPage::saveStorage();
}

void WebLoop::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    application_->applicationWillEnterForeground();
}

void WebLoop::typeText(const std::string& text) {
    engine::TextInputDispatcher::getInstance().insertText(text);
}

void WebLoop::keyReturn() {
    engine::TextInputDispatcher::getInstance().returnPressed();
}

bool WebLoop::screenshot(const std::string& file, std::string& error) {
    engine::Director::getInstance()->drawScene(*renderer_);
    engine::Image image;
    if (!renderer_->readPixels(image) || !image.saveToFile(file)) {
        error = "cannot write screenshot " + file;
        return false;
    }
    // The page hands the picture to whoever drives it (the file lives in the page's memory only).
    offerFile(file.c_str());
    return true;
}

std::string WebLoop::dumpScene() {
    return desktop::SceneDump::toJson(engine::Director::getInstance()->getRunningScene());
}

bool WebLoop::hostCall(const std::string& name, std::optional<int> argument, std::string& error) {
    return game_.hostCall(name, argument, error);
}

void WebLoop::setHostReply(const std::string& name, const std::string& text) {
    game_.setHostReply(name, text);
}

bool WebLoop::setStateField(const std::string& field, const std::string& value, std::string& error) {
    return game_.setStateField(field, value, error);
}

bool WebLoop::storeValue(const std::string& key, const std::string& value, std::string& error) {
    return game_.storeValue(key, value, error);
}

std::string WebLoop::stateJson() {
    return game_.stateJson();
}

std::string WebLoop::settingsJson() {
    return game_.settingsJson();
}

} // namespace web
