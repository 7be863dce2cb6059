#pragma once

// The game scene as the program runs it, in process: the real assets, an empty protected store in a
// temporary folder, the application object after its start-up, the game scene on a fresh Director, a host
// that records every call, the engine log recorded, and the automatic player for rounds played by taps.

#include "desktop/AutoPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Language.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/GameApplication.h"
#include "game/app/LoggingAnalytics.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/Hero.h"
#include "game/play/GameScene.h"
#include "tests/game/ScreenTestFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace scenetest {

constexpr float kFrame = 1.0f / 60.0f;

class GameSceneTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/skylarken-scene-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory() = pattern;
        engine::SdlImageCodec::install();
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + directory() + "'").c_str()); }
    static std::string& directory() {
        static std::string dir;
        return dir;
    }

    void SetUp() override {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        savedRoot_ = files.getAssetsRoot();
        savedWritable_ = files.getWritablePath();
        files.setWritablePath(directory());
        files.setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets");
        engine::SettingsStore& store = engine::SettingsStore::getInstance();
        while (!store.entries().empty())
            store.remove(store.entries().begin()->first);
        store.flush();
        engine::Language::setOverride("en");
        game::HostServices::install(&host);
        previousSink_ = engine::Log::setSink([this](std::string_view line) { log.emplace_back(line); });
        engine::Random::seed(5);

        engine::Director::destroyInstance();
        director = engine::Director::getInstance();
        director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
        app = std::make_unique<game::GameApplication>(analytics_, "", "");
        app->initSys();
        director->runWithScene(game::GameScene::scene());
        director->step(0.0f);
        scene = game::GameScene::current();
        ASSERT_NE(scene, nullptr);
    }

    void TearDown() override {
        engine::Director::destroyInstance();
        game::Hero::destroyInstance();
        engine::NotificationCenter::destroyInstance();
        engine::AutoreleasePool::defaultPool().clear();
        app.reset();
        if (!keepDecodedArt) {
            engine::SpriteFrameCache::getInstance().removeSpriteFrames();
            engine::TextureCache::getInstance().removeAllTextures();
        }
        engine::Log::setSink(previousSink_);
        game::HostServices::install(nullptr);
        engine::Language::setOverride("");
        engine::FileUtils::getInstance().setAssetsRoot(savedRoot_);
        engine::FileUtils::getInstance().setWritablePath(savedWritable_);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->step(kFrame);
    }
    void tapAt(engine::Point at) {
        engine::TouchDispatcher* touches = director->getTouchDispatcher();
        touches->touchBegan(1, at);
        director->step(kFrame);
        touches->touchEnded(1, at);
    }
    // One frame with the automatic player's tap, if it makes one.
    void playFrame() {
        if (auto at = player.decide())
            tapAt(*at);
        else
            director->step(kFrame);
    }
    void post(const char* name) { engine::NotificationCenter::getInstance()->postNotification(name); }

    // What the main menu does when play is pressed once the tutorial has been seen.
    void startNormalRound() {
        game::UserDefault::saveBoolCf(game::SettingsKeys::TAG_NEED_HELP, false);
        app->bInHelp = false;
        app->bInMain = false;
        post("notifa_game_play");
    }
    // Frames until the start sequence has handed over to the round.
    void waitForRound() {
        for (int i = 0; i < 60 && !scene->isRoundRunning(); ++i)
            director->step(kFrame);
    }
    // Frames a round by the automatic player is given: its rounds end within some 12,900, and 36,000 take
    // a fraction of a second, so a round that never ends fails here instead of at the suite's time-out.
    static constexpr int kRoundFrames = 60 * 600;
    // Plays (with the automatic player's taps) while more() holds; false, with a failure naming what was
    // awaited, when it still holds after limit frames.
    template <class More>
    [[nodiscard]] bool playWhile(More more, const char* awaited, int limit = kRoundFrames) {
        for (int n = 0; more(); ++n) {
            if (n == limit) {
                ADD_FAILURE() << awaited << " has not come in " << limit << " frames";
                return false;
            }
            playFrame();
        }
        return true;
    }
    // Plays until the round ends; false, with a failure, when it is still running after limit frames.
    [[nodiscard]] bool playUntilDeath(int limit = kRoundFrames) {
        return playWhile([this] { return scene->isRoundRunning(); }, "the round's end", limit);
    }

    bool logged(const std::string& line) const {
        for (const auto& l : log)
            if (l == line) return true;
        return false;
    }
    int hostCount(const std::string& call) const {
        int n = 0;
        for (const auto& c : host.calls)
            n += c == call ? 1 : 0;
        return n;
    }
    int stored(const char* key) const { return game::UserDefault::getIntCfgByKey(key, -1); }
    std::string text(engine::Node* label) const {
        auto* l = dynamic_cast<engine::LabelProtocol*>(label);
        return l ? l->getString() : std::string("<no label>");
    }

    engine::AutoreleasePool pool;
    screentest::RecordingHost host;
    std::unique_ptr<game::GameApplication> app;
    engine::Director* director = nullptr;
    game::GameScene* scene = nullptr; // owned by the running scene
    desktop::AutoPlayer player;
    std::vector<std::string> log;
    // Set by suites of many short cases: the pictures decoded stay cached for the next case, which would
    // otherwise spend most of its time decoding them again.
    bool keepDecodedArt = false;

private:
    game::LoggingAnalytics analytics_;
    engine::Log::Sink previousSink_;
    std::string savedRoot_;
    std::string savedWritable_;
};

} // namespace scenetest
