/*
 * Starts the game on top of the engine's singletons, feeds it input and frames, and takes it all
 * down again. start sets up file lookup, language and Director before it builds and launches the
 * application, and gives null with a reason when that fails. Afterwards the host calls frame for
 * each step, while touches, keys and text go straight to the engine's dispatchers and pause and
 * resume to the application. Most state lives in process-wide singletons, so stop has to reset
 * them; the destructor calls it too.
 */
#include "skylarken/Game.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/Language.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/api/HostEntries.h"
#include "game/app/GameApplication.h"
#include "game/app/LoggingAnalytics.h"
#include "game/host/HostServices.h"
#include "game/online/OnlineConfig.h"
#include "game/play/WelcomScene.h"
#include "game/resources/ResPackMgr.h"
#include "game/resources/ResPackReadHook.h"

#include <filesystem>
#include <vector>

namespace skylarken {

namespace {
constexpr const char* kLaunchRefused = "the application did not start";

// The pack's folder goes first on the search path, so its files are found there while loose assets still
// answer for names the pack lacks. False when the folder holds no pack.
bool usePack(const std::string& folder) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // Opening the file only tests that it is there; the result is dropped.
    if (folder.empty() || !files.openFile((std::filesystem::path(folder) / "RES_INFO").string()))
        return false;
    std::vector<std::string> paths = files.getSearchPaths();
    paths.insert(paths.begin(), folder);
    files.setSearchPaths(std::move(paths));
    game::ResPackReadHook::install();
    return true;
}

// Empty when the pack can serve the game, else why not.
std::string packFailure() {
    // The pack says once what is wrong with it; the game cannot run on assets found nowhere.
    const game::ResPackMgr* pack = game::ResPackMgr::sharedMgr();
    // A faulty pack alone is no failure: it counts only when assets are lost with it. The check
    // also guards the call to front below.
    if (pack->lostAssets().empty()) return {};
    return "the resource pack cannot be used (" + pack->problem() + ") and " +
           std::to_string(pack->lostAssets().size()) + " of its assets are found nowhere else, " +
           pack->lostAssets().front() + " the first";
}

void fail(Game::StartFailure* failure, std::string reason, bool unusableAssets) {
    // Callers that do not want the reason may pass null.
    if (!failure) return;
    failure->reason = std::move(reason);
    failure->unusableAssets = unusableAssets;
}

// location must already be in design points; touch converts before it calls this, touchDesign
// passes its values on.
void dispatchTouch(int id, Game::TouchPhase phase, const engine::Point& location) {
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    switch (phase) {
    case Game::TouchPhase::Began:
        touches->touchBegan(id, location);
        break;
    case Game::TouchPhase::Moved:
        touches->touchMoved(id, location);
        break;
    case Game::TouchPhase::Ended:
        touches->touchEnded(id, location);
        break;
    case Game::TouchPhase::Cancelled:
        touches->touchCancelled(id, location);
        break;
    }
}
} // namespace

Game::Game() = default;

Game::~Game() {
    stop();
}

std::unique_ptr<Game> Game::start(const Options& options, StartFailure* failure) {
    if (options.seed) engine::Random::seed(*options.seed);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!options.assetsDir.empty()) files.setAssetsRoot(options.assetsDir);
    // Assigned even when the option is empty, unlike the settings around it, which then keep their
    // present value.
    files.setAssetProvider(options.assetProvider);
    if (!options.dataDir.empty()) files.setWritablePath(options.dataDir);
    if (!options.language.empty()) engine::Language::setOverride(options.language);

    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(
        engine::Size{static_cast<float>(options.width), static_cast<float>(options.height)});
    director->setRenderer(options.renderer);

    // Exists before anything can fail, so each early return below destroys it, and its destructor
    // runs stop to undo what was set up so far.
    std::unique_ptr<Game> game(new Game());
    // An application supplied by the caller replaces the game's own, and the options for pack,
    // servers, host, music and analytics are then not looked at.
    if (options.application) {
        game->application_ = options.application();
    } else {
        const bool packInUse = usePack(options.packDir);
        if (!options.gameServer.empty() || !options.filterServer.empty()) {
            // set takes both servers at once, so one left empty is passed back with its current
            // value: giving only gameServer keeps the filter server as it was.
            game::OnlineConfig::set(
                options.gameServer.empty() ? game::OnlineConfig::gameServer() : options.gameServer,
                options.filterServer.empty() ? game::OnlineConfig::filterServer() : options.filterServer);
        }
        if (options.host) {
            game::HostServices::install(options.host);
            // Lets stop remove the host services only if this game installed them.
            game->installedHost_ = true;
        }
        // Three cases: unset leaves the music setting alone, true passes 1 and false passes 0.
        if (options.musicEnabled) game::HostEntries::setMusicEnable(*options.musicEnabled ? 1 : 0);
        if (packInUse) {
            std::string reason = packFailure();
            if (!reason.empty()) {
                fail(failure, std::move(reason), true);
                return nullptr;
            }
        }
        // The application is given a reference to this object, so it is made first and, in stop,
        // destroyed last.
        game->analytics_ = std::make_unique<game::LoggingAnalytics>();
        game->application_ = std::make_unique<game::GameApplication>(
            *game->analytics_, options.analyticsKey, options.analyticsChannel, &game::WelcomScene::scene);
    }
    // Also covers a caller's factory that returned null. unusableAssets stays false here, which
    // tells this failure from that of the pack.
    if (!game->application_ || !game->application_->applicationDidFinishLaunching()) {
        fail(failure, kLaunchRefused, false);
        return nullptr;
    }
    return game;
}

void Game::touch(int id, TouchPhase phase, float x, float y) {
    // x and y are in the frame's units, those of the size given to start or resize.
    dispatchTouch(id, phase, engine::Director::getInstance()->convertFrameToDesign(engine::Point{x, y}));
}

void Game::touchDesign(int id, TouchPhase phase, float x, float y) {
    dispatchTouch(id, phase, engine::Point{x, y});
}

void Game::backKey() {
    engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
}

void Game::typeText(const std::string& utf8) {
    engine::TextInputDispatcher::getInstance().insertText(utf8);
}

void Game::returnKey() {
    engine::TextInputDispatcher::getInstance().returnPressed();
}

void Game::pause() {
    // Repeated calls are dropped, so the application sees background and foreground strictly in
    // turn. stopped_ matters as well: application_ is null after stop.
    if (inBackground_ || stopped_) return;
    inBackground_ = true;
    application_->applicationDidEnterBackground();
}

void Game::resume() {
    if (!inBackground_ || stopped_) return;
    inBackground_ = false;
    application_->applicationWillEnterForeground();
}

void Game::resize(int width, int height) {
    engine::Director::getInstance()->setFrameSize(
        engine::Size{static_cast<float>(width), static_cast<float>(height)});
}

void Game::frame(float dt) {
    // Once the game has ended, further frames are ignored, so the host's loop may run on until it
    // sees hasEnded.
    if (stopped_ || hasEnded()) return;
    engine::Director::getInstance()->step(dt);
}

double Game::frameInterval() const {
    return engine::Director::getInstance()->getAnimationInterval();
}

bool Game::hasEnded() const {
    // stopped_ is tested first so that no Director is asked for after stop has destroyed it.
    return stopped_ || engine::Director::getInstance()->hasEnded();
}

void Game::quit() {
    engine::Director::getInstance()->end();
}

bool Game::waitingForNetwork() const {
    return engine::HttpClient::getInstance().outstandingCount() > 0;
}

bool Game::stop() {
    // A later call does nothing and returns true, whatever the first one reported about the
    // settings.
    if (stopped_) return true;
    // Set before the teardown, so a call to stop, pause or frame made while objects are being
    // destroyed returns at once.
    stopped_ = true;
    // A screen still waiting for a reply dies now, not after the engine's singletons at exit.
    engine::HttpClient::getInstance().cancelAll();
    engine::Director::destroyInstance();
    application_.reset();
    // Drained after the application is gone, so that settings changed during its destruction are
    // included. The result is kept because the rest of the teardown must run either way.
    const bool written = engine::SettingsStore::getInstance().drain();
    // Cached frames hold references to their textures, so emptying the texture cache alone would
    // not free those; clearing the pool then releases objects still waiting there.
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::defaultPool().clear();
    analytics_.reset();
    if (installedHost_) game::HostServices::install(nullptr);
    // FileUtils outlives this object, so the hook and the provider are taken out here, or a later
    // start would still read through them.
    engine::FileUtils::getInstance().setReadHook(nullptr);
    engine::FileUtils::getInstance().setAssetProvider(nullptr);
    game::ResPackMgr::purgeSharedMgr();
    return written;
}

} // namespace skylarken
