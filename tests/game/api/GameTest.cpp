/*
 * Drives skylarken::Game through its public calls and checks what arrives at the other end. The
 * first tests put a recording application in place of the game's own, so touches, back keys, pause
 * and resume become strings in one static list. recordingOptions() clears that list, so it has to
 * run before a start whose events are counted. The GameStartTest fixture leaves the application
 * unset and looks at what start and stop do with the host, the settings and the resource pack.
 */
#include "skylarken/Game.h"

#include "engine/io/SettingsStore.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDelegate.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchDelegate.h"
#include "engine/runtime/TouchDispatcher.h"
#include "game/api/HostEntries.h"
#include "game/app/AppState.h"
#include "game/host/HostServices.h"
#include "game/online/OnlineConfig.h"
#include "tests/support/RecordingHost.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Phase = skylarken::Game::TouchPhase;

// The process's data folder: its settings store is one for the process, placed by the first start, so
// every test of a process writes below this folder, which goes when the process ends.
fs::path dataDir() {
    // The process id in the name keeps two test programs running at once apart: process 4711
    // writes below skylarken-api-4711 in the temporary folder.
    static const fs::path folder =
        fs::temp_directory_path() / ("skylarken-api-" + std::to_string(::getpid()));
    return folder;
}

// Removal waits for the end of the whole run, because the settings store keeps writing where the
// first start placed it even when later tests name another folder.
class DataDirCleanup final : public ::testing::Environment {
public:
    void TearDown() override { fs::remove_all(dataDir()); }
};
// A namespace-scope variable makes the registration happen before main() runs the tests. Google
// Test takes ownership of the environment, so nothing here deletes it.
const ::testing::Environment* const cleanup = ::testing::AddGlobalTestEnvironment(new DataDirCleanup);

// An application that records what the game hands it: touches in design points, back keys, and the
// background and foreground handlers.
class RecordingApplication final : public engine::Application,
                                   public engine::TouchDelegate,
                                   public engine::KeypadDelegate {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director* director = engine::Director::getInstance();
        director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
        director->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
        director->getKeypadDispatcher()->addDelegate(this);
        // Handed back to Game::start(): false makes the start yield no game, which
        // ARefusedLaunchGivesNoGameAndSaysSo relies on.
        return launches;
    }
    void applicationDidEnterBackground() override { events.emplace_back("background"); }
    void applicationWillEnterForeground() override { events.emplace_back("foreground"); }
    bool ccTouchBegan(engine::Touch* touch, engine::Event*) override { return record("began", touch); }
    void ccTouchMoved(engine::Touch* touch, engine::Event*) override { record("moved", touch); }
    void ccTouchEnded(engine::Touch* touch, engine::Event*) override { record("ended", touch); }
    void ccTouchCancelled(engine::Touch* touch, engine::Event*) override { record("cancelled", touch); }
    void keyBackClicked() override { events.emplace_back("back"); }

    bool launches = true;
    // Static because the application is made inside start() and handed over in a unique_ptr, so a
    // test holds no pointer to it. The list can also still be read after stop().
    static inline std::vector<std::string> events;

private:
    bool record(const char* what, engine::Touch* touch) {
        // Design points, with y counted from the bottom. The casts below cut the fraction off, so
        // a touch at 12.5,30 with id 2 is stored as "began 2 12,30".
        const engine::Point at = touch->getLocation();
        events.push_back(std::string(what) + " " + std::to_string(touch->getID()) + " " +
                         std::to_string(static_cast<int>(at.x)) + "," +
                         std::to_string(static_cast<int>(at.y)));
        // As the result of ccTouchBegan this claims the touch, so its later phases come here too.
        // The other callers drop the value.
        return true;
    }
};

skylarken::Game::Options recordingOptions(int width, int height, bool launches = true) {
    RecordingApplication::events.clear();
    skylarken::Game::Options options;
    options.dataDir = dataDir().string();
    options.width = width;
    options.height = height;
    // A factory, since the game makes its application during start(). The lambda copies launches,
    // because the parameter is gone by the time it is called.
    options.application = [launches] {
        auto app = std::make_unique<RecordingApplication>();
        app->launches = launches;
        return app;
    };
    return options;
}

// With scale = min(width / 1080, height / 1920), a point maps to x = (x - border) / scale and y =
// 1920 - y / scale. On 540x960 the scale is 0.5, so 270,240 becomes 540 and 1920 - 480 = 1440. On
// 2040x1920 the scale is 1 and the border is (2040 - 1080) / 2 = 480, so 1020 becomes 540.
struct TouchCase {
    int width, height;
    float x, y;        // output pixels, origin upper left
    const char* point; // design points, origin lower left
};

TEST(GameTest, TouchesInOutputPixelsArriveInDesignPoints) {
    const TouchCase cases[] = {
        {1080, 1920, 0, 0, "0,1920"},
        {1080, 1920, 1080, 1920, "1080,0"},
        {540, 960, 270, 240, "540,1440"},
        // A wider surface shows the whole design centred: 480 pixels of border each side.
        {2040, 1920, 480, 0, "0,1920"},
        {2040, 1920, 1020, 960, "540,960"},
    };
    for (const TouchCase& c : cases) {
        // Declared inside the loop, so one game is let go before the next round starts another
        // with a different surface.
        auto game = skylarken::Game::start(recordingOptions(c.width, c.height));
        ASSERT_TRUE(game);
        game->touch(3, Phase::Began, c.x, c.y);
        // An assertion and not an expectation, because the next check reads element 0.
        ASSERT_EQ(RecordingApplication::events.size(), 1u);
        EXPECT_EQ(RecordingApplication::events[0], std::string("began 3 ") + c.point)
            << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
}

TEST(GameTest, EveryPhaseReachesTheTouchedDelegateAndResizeMovesTheMapping) {
    auto game = skylarken::Game::start(recordingOptions(1080, 1920));
    ASSERT_TRUE(game);
    game->touch(0, Phase::Began, 100, 100);
    game->touch(0, Phase::Moved, 200, 100);
    // Halves the scale while touch 0 is still down. The same output point 200,100 was 200,1820
    // before and is 200 / 0.5 = 400 and 1920 - 100 / 0.5 = 1720 afterwards.
    game->resize(540, 960);
    game->touch(0, Phase::Ended, 200, 100);
    game->touch(1, Phase::Began, 0, 0);
    game->touch(1, Phase::Cancelled, 0, 0);
    // Design points go through as they are.
    game->touchDesign(2, Phase::Began, 12.5f, 30);
    EXPECT_EQ(RecordingApplication::events,
              (std::vector<std::string>{"began 0 100,1820", "moved 0 200,1820", "ended 0 400,1720",
                                        "began 1 0,1920", "cancelled 1 0,1920", "began 2 12,30"}));
}

TEST(GameTest, PauseAndResumeReachTheApplicationOnceEachAndBackKeysGoToTheKeypad) {
    auto game = skylarken::Game::start(recordingOptions(1080, 1920));
    ASSERT_TRUE(game);
    // The game starts in the foreground, so a resume without a pause before it must leave no
    // event. The doubled pause and resume below are swallowed in the same way.
    game->resume();
    game->pause();
    game->pause();
    // Sent while the game is paused: the back key still gets through, between "background" and
    // "foreground".
    game->backKey();
    game->resume();
    game->resume();
    game->stop();
    // After stop() the application must hear nothing more, so this pause adds no event.
    game->pause();
    EXPECT_EQ(RecordingApplication::events, (std::vector<std::string>{"background", "back", "foreground"}));
}

TEST(GameTest, QuitEndsTheGameAtTheNextFrameAndLaterFramesDoNothing) {
    auto game = skylarken::Game::start(recordingOptions(1080, 1920));
    ASSERT_TRUE(game);
    game->frame(1.0f / 60);
    EXPECT_FALSE(game->hasEnded());
    game->quit();
    // quit() leaves a request that the following frame carries out, so the game has not ended yet
    // at this point.
    EXPECT_FALSE(game->hasEnded());
    game->frame(1.0f / 60);
    EXPECT_TRUE(game->hasEnded());
    // Taken after the end. If frame() still stepped the director, the count would have moved on by
    // the comparison below.
    const unsigned frames = engine::Director::getInstance()->getTotalFrames();
    game->frame(1.0f / 60);
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), frames);
    // Stopping a game that has already ended by itself still succeeds, and hasEnded() keeps its
    // answer afterwards.
    EXPECT_TRUE(game->stop());
    EXPECT_TRUE(game->hasEnded());
}

TEST(GameTest, ARefusedLaunchGivesNoGameAndSaysSo) {
    skylarken::Game::StartFailure failure;
    EXPECT_FALSE(skylarken::Game::start(recordingOptions(1080, 1920, false), &failure));
    EXPECT_EQ(failure.reason, "the application did not start");
    EXPECT_FALSE(failure.unusableAssets);

    // A factory that yields no application at all is refused with the same reason as one whose
    // launch returns false.
    skylarken::Game::Options none;
    none.application = [] { return std::unique_ptr<engine::Application>(); };
    EXPECT_FALSE(skylarken::Game::start(none, &failure));
    EXPECT_EQ(failure.reason, "the application did not start");
}

// Starts the game with its own application on the shipped assets. The options keep a plain pointer
// to the host member, which outlives a game held in a test body because fixture members are
// destroyed later.
class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder named after the running test, emptied before and after, keeps the files of one
        // test from reaching another.
        data = dataDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(data);
        options.dataDir = data.string();
        options.assetsDir = std::string(SKYLARKEN_SOURCE_DIR) + "/assets";
        options.host = &host;
        options.seed = 7;
    }
    void TearDown() override { fs::remove_all(data); }

    // This test's files; the settings store may have been placed by an earlier test of the process.
    fs::path data;
    testsupport::RecordingHost host;
    skylarken::Game::Options options;
};

TEST_F(GameStartTest, TheGameRunsOnItsHostAndStopWritesTheSettings) {
    // The trailing slash is dropped on the way in, as the comparison with gameServer() shows. The
    // filter server is not set here and so keeps its built-in value.
    options.gameServer = "http://127.0.0.1:4201/";
    options.musicEnabled = false;
    auto game = skylarken::Game::start(options);
    ASSERT_TRUE(game);
    EXPECT_EQ(&game::HostServices::get(), &host);
    EXPECT_EQ(game::OnlineConfig::gameServer(), "http://127.0.0.1:4201");
    EXPECT_EQ(game::OnlineConfig::filterServer(), SKYLARKEN_FILTER_SERVER);
    // Half a second of frames. The request counted below must come exactly once over the start and
    // all of these frames, not once per frame.
    for (int i = 0; i < 30; ++i)
        game->frame(1.0f / 60);
    EXPECT_FALSE(game->hasEnded());
    EXPECT_EQ(host.count("doReactive 2200"), 1);
    EXPECT_EQ(game::AppState::iMusicEnable.load(), 0);
    EXPECT_TRUE(game->stop());
    // The store is the process's one, kept where the first game of this process put it.
    EXPECT_GT(fs::file_size(engine::SettingsStore::getInstance().filePath()), 0u);
    // The host is the app's again once the game is gone.
    EXPECT_NE(&game::HostServices::get(), &host);
}

TEST_F(GameStartTest, WithoutAHostTheInstalledOneAnswersAndStaysAndTheSoundSwitchIsTheHostEntrys) {
    // As the JNI bridge does when the library is loaded.
    game::HostServices::install(&host);
    // Stored before the start, and options.musicEnabled is left alone, so start() must not
    // overwrite the 0.
    game::HostEntries::setMusicEnable(0);
    options.host = nullptr;
    auto game = skylarken::Game::start(options);
    ASSERT_TRUE(game);
    EXPECT_EQ(host.count("doReactive 2200"), 1);
    EXPECT_EQ(game::AppState::iMusicEnable.load(), 0);
    EXPECT_TRUE(game->stop());
    EXPECT_EQ(&game::HostServices::get(), &host);
    // The host dies with the fixture, so the process-wide pointer to it has to be taken back here.
    game::HostServices::install(nullptr);
}

TEST_F(GameStartTest, APackThatCannotServeTheGameRefusesTheStart) {
    // A pack whose index is damaged, and no loose assets to stand in for its files.
    const fs::path pack = data / "pack";
    fs::create_directories(pack);
    std::ofstream(pack / "RES_INFO") << "not an index";
    std::ofstream(pack / "RES_DATA") << "";
    options.assetsDir = (data / "nothing").string();
    options.packDir = pack.string();
    skylarken::Game::StartFailure failure;
    EXPECT_FALSE(skylarken::Game::start(options, &failure));
    // Tells unusable assets apart from a refused launch, where this flag stays false.
    EXPECT_TRUE(failure.unusableAssets);
    EXPECT_NE(failure.reason.find("the resource pack cannot be used"), std::string::npos) << failure.reason;
}

} // namespace
