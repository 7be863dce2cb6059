/*
 * Runs the application object against a prepared settings store and checks what it leaves in the
 * store, the sound manager, the director, and the recorders used as host and analytics. A typical
 * test writes old values through UserDefault, constructs a GameApplication, calls initSys() and
 * reads the same keys back. The store, the language override, the installed host and AppState are
 * shared by the whole process, so SetUp() puts them in a known state. Tests that loop over cases
 * call SetUp() again for each case, and anything a case changes has to be set after that call and
 * before initSys().
 */
#include "game/app/GameApplication.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Language.h"
#include "engine/io/SettingsStore.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/Analytics.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/app/WelcomScene.h"
#include "game/host/HostServices.h"
#include "game/resources/SoundManager.h"
#include "tests/support/RecordingHost.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using game::GameApplication;
using game::UserDefault;
using Keys = game::SettingsKeys;

// Turns each call into one text in a single list, so a test can compare the whole sequence at
// once. A missing, extra or misplaced call then fails the same comparison.
class RecordingAnalytics final : public game::Analytics {
public:
    void start(const std::string& key, const std::string& channel) override {
        calls.push_back("start " + key + " " + channel);
    }
    void enterBackground() override { calls.emplace_back("background"); }
    void enterForeground() override { calls.emplace_back("foreground"); }
    void end() override { calls.emplace_back("end"); }
    std::vector<std::string> calls;
};

class GameApplicationTest : public ::testing::Test {
protected:
    // The writable path and the assets root are set once, before SetUp() first touches the store.
    // Task texts therefore come from the test fixtures and not from the game's own assets.
    static void SetUpTestSuite() {
        // mkdtemp() writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/skylarken-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory() = pattern;
        engine::FileUtils::getInstance().setWritablePath(directory());
        engine::FileUtils::getInstance().setAssetsRoot(SKYLARKEN_TEST_DIR "/fixtures");
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + directory() + "'").c_str()); }
    // A function-local static needs no definition outside the class and is built on first use.
    static std::string& directory() {
        static std::string dir;
        return dir;
    }

    // Besides the framework, the looping tests call this directly, which makes each of their cases
    // begin with an empty store, as on a first start.
    void SetUp() override {
        // At 19 characters the id is longer than a player name may be, so an ordinary start
        // already shows the cut to "0123456789ab".
        host.udid = "0123456789abcdefXYZ";
        auto& s = store();
        // The first entry is looked up afresh on each pass, so no iterator is carried over a
        // removal.
        while (!s.entries().empty())
            s.remove(s.entries().begin()->first);
        s.flush();
        game::AppState::iMusicEnable = 1;
        engine::Language::setOverride("en");
        game::HostServices::install(&host);
    }
    // The installed host points at a member of this fixture, which is destroyed right after the
    // test, so the pointer has to be withdrawn here.
    void TearDown() override {
        game::HostServices::install(nullptr);
        engine::Language::setOverride("");
        game::AppState::iMusicEnable = 1;
    }

    static engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }
    // With false as the default, an absent flag and a stored 0 look the same. A test that must
    // tell them apart asks store().get() instead.
    static bool lock(int hero) { return UserDefault::getBoolCfgByKey(Keys::heroLock(hero).c_str(), false); }
    static bool isNew(int hero) { return UserDefault::getBoolCfgByKey(Keys::heroNew(hero).c_str(), false); }
    // An older, already seeded store with count heroes.
    static void olderStore(int count, bool currentNumbering) {
        // This flag marks the store as already seeded. Without it initSys() would take the start
        // for a first one and write the catalogue over the prepared values.
        UserDefault::saveBoolCf(Keys::USER_KEY_FIRST, true);
        UserDefault::saveIntCf(Keys::HERO_COUNT, count);
        // The numbering flag is written even when false, so an old store holds an explicit 0 here
        // and not an absent key.
        UserDefault::saveBoolCf(Keys::KEY_LOCKHERO_BYRESID, currentNumbering);
    }
    // The logical keys present in the store (digest entries left out).
    static std::set<std::string> storedKeys() {
        std::set<std::string> keys;
        for (const auto& [key, value] : store().entries()) {
            // rfind() with position 0 can match only at the very start, which makes it a prefix
            // test that does not search the rest of the key.
            if (key.rfind("Ruvelank_digest_", 0) != 0) keys.insert(key);
        }
        return keys;
    }

    // Declared first, the pool is destroyed last, after the two recorders.
    engine::AutoreleasePool pool;
    testsupport::RecordingHost host;
    // Has to outlive the GameApplication of a test, whose destructor still reports "end" to it. An
    // object local to the test body is gone before the fixture's members are.
    RecordingAnalytics analytics;
};

TEST_F(GameApplicationTest, FirstStartSeedsExactlyTheCatalogue) {
    GameApplication app(analytics, "key", "channel");
    app.initSys();

    // The keys are spelled out and not taken from Keys, so changing the text of a constant, which
    // would cut players off from their saved values, fails here.
    std::map<std::string, std::string> expected = {
        {"USER_KEY_FIRST", "1"},
        {"tag_need_help", "1"},
        {"user_curhero", "1"},
        {"key_hero_lv", "1"},
        {"key_hero_exp", "0"},
        {"hero_count", "28"},
        {"key_lockhero_byresid", "1"},
        {"user_count_for_enter_game", "0"},
        {"user_key_has_evalute", "0"},
        {"userdata_biaonum", "0"},
        {"key_name", "0123456789ab"},
        {"user_key_task_total_completed", "0"},
        {"user_key_task_cur_count", "0"},
        {"user_key_task_index", "0"},
        {"user_key_task_cur_need", "0"},
        {"key_music", "1"},
        {"key_effect", "1"},
        {"key_tijiao", "-1"},
    };
    // Only hero 1 starts unlocked, and no hero starts with a new badge. The 18 fixed keys and two
    // for each of 28 heroes make 74 keys.
    for (int hero = 1; hero <= 28; ++hero) {
        expected[Keys::heroLock(hero)] = hero == 1 ? "1" : "0";
        expected[Keys::heroNew(hero)] = "0";
    }
    std::set<std::string> expectedKeys;
    for (const auto& [key, value] : expected) {
        expectedKeys.insert(key);
        // Reading through UserDefault checks the digest as well: a value whose digest does not fit
        // would come back as "".
        EXPECT_EQ(UserDefault::getStrCfgByKey(key.c_str()), value) << key;
    }
    // The loop above cannot notice a key that nobody expected, so the two key sets are compared as
    // a whole.
    EXPECT_EQ(storedKeys(), expectedKeys);
    // A digest is an entry of its own, so 74 keys make 148 entries.
    EXPECT_EQ(store().entries().size(), 2 * expectedKeys.size()) << "every value has its digest";
}

TEST_F(GameApplicationTest, PlayerNameIsTheDeviceIdCutToTwelveCharacters) {
    struct Case {
        const char* udid;
        const char* name;
    };
    // Lengths of 12 and 13 sit on either side of the limit. The Chinese id has 14 characters in 42
    // bytes and keeps 12 characters, or 36 bytes, so the cut counts characters; 12 bytes would
    // leave only four of them.
    const Case cases[] = {
        {"abc", "abc"},
        {"0123456789ab", "0123456789ab"},
        {"0123456789abc", "0123456789ab"},
        {"云雀云雀云雀云雀云雀云雀云雀", "云雀云雀云雀云雀云雀云雀"},
        // No device id: the name stays absent rather than becoming an empty value.
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.udid);
        SetUp();
        // Has to follow SetUp(), which puts the default id back.
        host.udid = c.udid;
        GameApplication app(analytics, "", "");
        app.initSys();
        EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), c.name);
    }
}

TEST_F(GameApplicationTest, SecondStartDoesNotReseed) {
    {
        // The first application is destroyed at the end of this block, before the second is built,
        // as with two separate runs of the game.
        GameApplication app(analytics, "", "");
        app.initSys();
    }
    // Each value written here differs from its seed (0, locked, help needed), and the host reports
    // another device id. Seeding again would therefore show in every check below.
    UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 340);
    UserDefault::saveBoolCf(Keys::heroLock(19).c_str(), true);
    UserDefault::saveBoolCf(Keys::TAG_NEED_HELP, false);
    host.udid = "another-device";
    GameApplication app(analytics, "", "");
    app.initSys();
    EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0), 340);
    EXPECT_TRUE(lock(19));
    EXPECT_FALSE(UserDefault::getBoolCfgByKey(Keys::TAG_NEED_HELP, true));
    EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), "0123456789ab");
}

TEST_F(GameApplicationTest, TamperedFirstStartFlagReseeds) {
    {
        GameApplication app(analytics, "", "");
        app.initSys();
    }
    UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 340);
    // Written straight to the store, the "2" keeps the digest made for the first value. The flag
    // then reads as absent, and the start counts as a first one.
    store().setStringForKey(Keys::USER_KEY_FIRST, "2");
    GameApplication app(analytics, "", "");
    app.initSys();
    // The default of -1 shows that the 0 was really stored by the seeding and is not just the
    // answer for an absent key.
    EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, -1), 0);
}

TEST_F(GameApplicationTest, FullHeroCountSkipsTheUpgrade) {
    // The count already equals the catalogue's 28, so the upgrade does not run although the
    // numbering flag is false. Hero 10 keeps its flag, nothing moves to 13, and the numbering flag
    // stays false.
    olderStore(28, false);
    UserDefault::saveBoolCf(Keys::heroLock(10).c_str(), true);
    GameApplication app(analytics, "", "");
    app.initSys();
    EXPECT_TRUE(lock(10));
    EXPECT_FALSE(lock(13));
    EXPECT_FALSE(UserDefault::getBoolCfgByKey(Keys::KEY_LOCKHERO_BYRESID, false));
}

// The first list holds hero numbers in the old numbering, the second the numbers under which the
// same unlocks must be found after the upgrade.
struct Renumbering {
    std::vector<int> unlockedBefore;
    std::vector<int> unlockedAfter; // among heroes 0..13
};

TEST_F(GameApplicationTest, UpgradeRenumbersOldHeroFlagsOnce) {
    // In these cases 0, 1, 2 and 9 go up by one, 10 goes to 13, and 11 and 12 stay. The sets {9,
    // 10} and {0, 1, 2} guard the order of the moves, because there the target of one move is the
    // source of another: writing 9's flag to 10 before 10 has been read would lose a hero.
    const Renumbering cases[] = {
        {{10}, {13}},         {{9}, {10}}, {{9, 10}, {10, 13}}, {{0}, {1}}, {{0, 1, 2}, {1, 2, 3}},
        {{11, 12}, {11, 12}}, {{}, {}},
    };
    for (const Renumbering& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.unlockedBefore));
        SetUp();
        olderStore(13, false);
        for (int hero : c.unlockedBefore)
            UserDefault::saveBoolCf(Keys::heroLock(hero).c_str(), true);
        GameApplication app(analytics, "", "");
        app.initSys();
        std::vector<int> unlocked;
        // Starts at 0 because the old numbering has a hero 0; after the upgrade its flag must be
        // off.
        for (int hero = 0; hero <= 13; ++hero) {
            if (lock(hero)) unlocked.push_back(hero);
            // Every flag that moved brings its new badge; 11 and 12 keep their own flags untouched.
            EXPECT_EQ(isNew(hero), lock(hero) && hero != 11 && hero != 12) << hero;
        }
        EXPECT_EQ(unlocked, c.unlockedAfter);
        EXPECT_TRUE(UserDefault::getBoolCfgByKey(Keys::KEY_LOCKHERO_BYRESID, false));
        EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::HERO_COUNT, 0), 28);
    }
}

// A hero the renumbering moved a flag to is not relocked as a "new" hero beyond the old count.
TEST_F(GameApplicationTest, RenumberedHeroBeyondTheOldCountKeepsItsUnlock) {
    // With an old count of 11, hero 13 falls among the heroes the upgrade adds. The flag that
    // arrives from 10 has to survive the step that sets up those added heroes.
    olderStore(11, false);
    UserDefault::saveBoolCf(Keys::heroLock(10).c_str(), true);
    GameApplication app(analytics, "", "");
    app.initSys();
    EXPECT_TRUE(lock(13));
    EXPECT_FALSE(lock(10));
}

TEST_F(GameApplicationTest, UpgradeUnlocksNewHeroesByLevelAndTask) {
    // The numbering is already current, so no flag moves and only heroes 21 to 28 are added. No
    // task index is stored.
    olderStore(20, true);
    UserDefault::saveIntCf(Keys::KEY_HERO_LV, 35);
    UserDefault::saveBoolCf(Keys::heroLock(19).c_str(), true);
    GameApplication app(analytics, "", "");
    app.initSys();
    for (int hero : {24, 26}) {
        EXPECT_TRUE(lock(hero)) << hero;
        EXPECT_TRUE(isNew(hero)) << hero;
    }
    for (int hero : {21, 22, 23, 25, 27, 28}) {
        EXPECT_FALSE(lock(hero)) << hero;
        EXPECT_FALSE(isNew(hero)) << hero;
        // isNew() would also answer false for a key that was never written, so the raw store is
        // asked whether the entry exists.
        EXPECT_TRUE(store().get(Keys::heroNew(hero)).has_value()) << "new flag written for " << hero;
    }
    EXPECT_TRUE(lock(19)) << "heroes within the old count are left alone";
    EXPECT_FALSE(lock(9)) << "level heroes within the old count are the roster's to unlock";
}

TEST_F(GameApplicationTest, UpgradeUnlocksTaskHeroesAtTheirIndex) {
    olderStore(13, true);
    // No hero level is stored, so the unlocks come from the task index. An index of 25 is enough
    // for heroes 14 and 15 but not for 16.
    UserDefault::saveIntCf(Keys::USER_KEY_TASK_INDEX, 25);
    GameApplication app(analytics, "", "");
    app.initSys();
    EXPECT_TRUE(lock(14));
    EXPECT_TRUE(lock(15));
    EXPECT_FALSE(lock(16));
    EXPECT_TRUE(isNew(15));
}

TEST_F(GameApplicationTest, HostSoundSwitchOverridesTheStoredChoice) {
    struct Case {
        int host;
        bool stored;
        bool on;
    };
    // Only a host value of 1 turns sound on; 0 and 2 both turn it off, whatever was stored. The
    // last case covers a host and a stored choice that already agree.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, false}, {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        SetUp();
        UserDefault::saveBoolCf(Keys::KEY_MUSIC, c.stored);
        UserDefault::saveBoolCf(Keys::KEY_EFFECT, c.stored);
        // initSys() reads the switch, so it is set beforehand, and after SetUp(), which resets it
        // to 1.
        game::AppState::iMusicEnable = c.host;
        GameApplication app(analytics, "", "");
        app.initSys();
        // The default is the opposite of the expected value, so a missing key cannot pass as a
        // right one.
        EXPECT_EQ(UserDefault::getBoolCfgByKey(Keys::KEY_MUSIC, !c.on), c.on);
        EXPECT_EQ(UserDefault::getBoolCfgByKey(Keys::KEY_EFFECT, !c.on), c.on);
        ASSERT_TRUE(app.pSoundManager);
        EXPECT_EQ(app.pSoundManager->isMusicEnabled(), c.on);
        EXPECT_EQ(app.pSoundManager->isEffectEnabled(), c.on);
    }
}

TEST_F(GameApplicationTest, PendingReportIsSettledAtStart) {
    struct Case {
        const char* stored; // nullptr: never written
        const char* after;
    };
    // Only "7", a text that reads as a number above zero, is kept. An absent or empty entry, -1,
    // and texts that read as 0, such as "abc" or an address, all end as "-1".
    const Case cases[] = {
        {nullptr, "-1"}, {"", "-1"},    {"-1", "-1"},
        {"0", "-1"},     {"abc", "-1"}, {"http://127.0.0.1:8080/report?score=12", "-1"},
        {"7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        SetUp();
        // SetUp() left no first-start flag, so initSys() also seeds the store in these cases. That
        // "7" survives shows that the seeding leaves this key alone.
        if (c.stored) UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, c.stored);
        GameApplication app(analytics, "", "");
        app.initSys();
        EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_TIJIAO), c.after);
    }
}

TEST_F(GameApplicationTest, CurrentTaskIsLoadedInTheDeviceLanguage) {
    struct Case {
        const char* language;
        int index;
        int type;
        int total;
        const char* text;
    };
    const Case cases[] = {
        {"en", 0, 2, 8, "Score 8 points in one round"},
        {"fr", 1, 3, 10, "Collect 10 coins in total"},
        {"zh", 1, 3, 10, "累计收集10枚金币"},
        {"ja", 0, 2, 8, "1回で8点を取る"},
        // A text with more than one conversion: only the first %d is filled, nothing else is formatted.
        {"en", 2, 4, 25, "Win 25% of %s duels"},
        // Beyond the chain: kind 0 with an empty text, never a crash.
        {"en", 99, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.index));
        SetUp();
        engine::Language::setOverride(c.language);
        // A seeded store with the full count and current numbering lets initSys() skip both
        // seeding and upgrade, so the task values written next reach the loading step unchanged.
        olderStore(28, true);
        UserDefault::saveIntCf(Keys::USER_KEY_TASK_INDEX, c.index);
        UserDefault::saveIntCf(Keys::USER_KEY_TASK_CUR_COUNT, 3);
        UserDefault::saveBoolCf(Keys::USER_KEY_TASK_TOTAL_COMPLETED, true);
        GameApplication app(analytics, "", "");
        app.initSys();
        EXPECT_EQ(app.iTaskIndex, c.index);
        EXPECT_EQ(app.iTaskCurCount, 3);
        EXPECT_TRUE(app.bTaskAllCompleted);
        EXPECT_EQ(app.iTaskType, c.type);
        EXPECT_EQ(app.iTaskTotal, c.total);
        // The list holds exactly one text, even beyond the chain, where that text is empty.
        EXPECT_EQ(app.arrTaskText, std::vector<std::string>{c.text});
    }
}

TEST_F(GameApplicationTest, InitSysResetsTheAppState) {
    GameApplication app(analytics, "", "");
    // Each field is first given a value other than the expected one, so the checks cannot pass on
    // what the constructor left there.
    app.bInMain = false;
    app.iThemeIndex = 3;
    app.bGoLeiDaMain = true;
    app.initSys();
    EXPECT_TRUE(app.bInMain);
    EXPECT_EQ(app.iThemeIndex, 1);
    EXPECT_FALSE(app.bGoLeiDaMain);
    EXPECT_EQ(GameApplication::getInstance(), &app);
}

TEST_F(GameApplicationTest, FailingSavesShowTheHostOneToastPerSession) {
    GameApplication app(analytics, "", "");
    app.initSys();
    // Waits until the saves of the start are written, so that none of them is still using the
    // temporary file when its path is blocked.
    ASSERT_TRUE(store().drain());
    // A directory at the path of the temporary file makes opening it for writing fail, even for a
    // user whom file permissions would not stop.
    const std::string blocker = store().filePath() + ".tmp";
    std::filesystem::create_directories(blocker); // where the temporary file goes
    // Drops the calls made during the start, so the comparison below sees only the toast.
    host.calls.clear();
    // Three saves fail one after the other, yet a single toast is expected. Each pass runs a
    // frame, so a second toast would have had its chance to appear.
    for (int coins = 1; coins <= 3; ++coins) {
        UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, coins);
        EXPECT_FALSE(store().drain());
        engine::Director::getInstance()->step(0); // the toast is shown on the frame thread
    }
    std::filesystem::remove(blocker);
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "doReactiveToast Progress cannot be saved: the device storage is full or not writable."}));
    // The value is served from memory, so the coins stay right during the session although no save
    // reached the file.
    EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0), 3);
    UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 4);
    // The failure does not stick: with the path free again, the next save goes through.
    EXPECT_TRUE(store().drain());
    engine::Director::destroyInstance();
}

TEST_F(GameApplicationTest, BackgroundSavesTaskProgressAndForegroundResumesOnlyWithMusicOn) {
    struct Case {
        int host;
        engine::AudioEngine::MusicState afterForeground;
    };
    const Case cases[] = {{1, engine::AudioEngine::MusicState::Playing},
                          {0, engine::AudioEngine::MusicState::Stopped}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        SetUp();
        // SetUp() does not empty this recorder, and the previous case's application added "end"
        // when it was destroyed.
        analytics.calls.clear();
        game::AppState::iMusicEnable = c.host;
        GameApplication app(analytics, "", "");
        app.initSys();
        app.pSoundManager->playBgMusic("Music/snd_bg_1.mp3");
        // Changed in memory only, so finding 6 and 2 in the store proves that going to the
        // background saved them.
        app.iTaskCurCount = 6;
        app.iTaskIndex = 2;
        app.applicationDidEnterBackground();
        EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
        EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USER_KEY_TASK_CUR_COUNT, 0), 6);
        EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USER_KEY_TASK_INDEX, 0), 2);
        // Compared with Playing and not with one fixed state, because in the second case the music
        // never began.
        EXPECT_NE(engine::AudioEngine::getInstance().getMusicState(),
                  engine::AudioEngine::MusicState::Playing);
        app.applicationWillEnterForeground();
        EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
        EXPECT_EQ(engine::AudioEngine::getInstance().getMusicState(), c.afterForeground);
        EXPECT_EQ(analytics.calls, (std::vector<std::string>{"background", "foreground"}));
        // The audio engine outlives the case. Music left playing would spoil the next one, which
        // expects it to be stopped.
        engine::AudioEngine::getInstance().stopBackgroundMusic();
    }
}

TEST_F(GameApplicationTest, DestructionEndsAnalytics) {
    { GameApplication app(analytics, "", ""); }
    // The list holds nothing but "end", so construction by itself reports nothing.
    EXPECT_EQ(analytics.calls, std::vector<std::string>{"end"});
}

} // namespace

namespace {

TEST_F(GameApplicationTest, LaunchShowsOneWhiteFrameThenHandsOver) {
    {
        GameApplication app(analytics, "0123456789abcdef01234567", "test-channel");
        engine::Director* director = engine::Director::getInstance();
        // Launching must have sent the start-up event and begun analytics by the time it returns;
        // both are checked before any frame has run.
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
        EXPECT_EQ(director->getWinSize().width, 1080.0f);
        EXPECT_EQ(director->getWinSize().height, 1920.0f);
        EXPECT_EQ(host.calls, std::vector<std::string>{"doReactive " +
                                                       std::to_string(game::HostServices::kEventStartUp)});
        EXPECT_EQ(analytics.calls, std::vector<std::string>{"start 0123456789abcdef01234567 test-channel"});

        // The logo scene becomes the running scene only with the first frame.
        director->step(1.0f / 60.0f);
        engine::Scene* logo = director->getRunningScene();
        ASSERT_NE(logo, nullptr);
        ASSERT_EQ(logo->getChildren().size(), 1u);
        auto* layer = dynamic_cast<game::WelcomScene*>(logo->getChildren()[0]);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->getChildren().size(), 1u);
        const engine::Node* blank = layer->getChildren()[0];
        EXPECT_EQ(blank->getContentSize().width, 1080.0f);
        EXPECT_EQ(blank->getContentSize().height, 1920.0f);
        // The centre of the 1080 by 1920 design area, so a node of that size, placed by its
        // middle, covers the screen.
        EXPECT_EQ(blank->getPosition().x, 540.0f);
        EXPECT_EQ(blank->getPosition().y, 960.0f);
        EXPECT_EQ(blank->getColor().r, 255);
        EXPECT_EQ(blank->getColor().g, 255);
        EXPECT_EQ(blank->getColor().b, 255);
        // The settings were prepared while the logo showed.
        EXPECT_TRUE(UserDefault::getBoolCfgByKey(Keys::USER_KEY_FIRST, false));
        ASSERT_TRUE(app.pSoundManager);

        // Two more frames are allowed for the change of scene, after which another scene must be
        // running.
        director->step(1.0f / 60.0f);
        director->step(1.0f / 60.0f);
        engine::Scene* next = director->getRunningScene();
        ASSERT_NE(next, nullptr);
        // The logo is gone (its address may be reused, so look at the contents).
        for (const engine::Node* child : next->getChildren()) {
            EXPECT_EQ(dynamic_cast<const game::WelcomScene*>(child), nullptr);
        }
    }
    // Comes after the block, so the application is gone before the director it worked with is
    // destroyed.
    engine::Director::destroyInstance();
}

} // namespace
