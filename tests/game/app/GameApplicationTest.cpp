/*
 * Checks what starting the game application does to the settings store, the sound switches, the
 * current task, analytics, the host and the first scenes. A test usually fills the store through
 * UserDefault, sets the fake host or the static app state, builds a GameApplication and calls
 * initSys, then reads the results back from the store or the app. The store, language override,
 * AppState, director and audio engine are process-wide, so the fixture resets some of them and
 * individual tests clean up the rest. The damage tests work on the serialized file text and load
 * it back before a second start.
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
#include "game/host/HostServices.h"
#include "game/play/WelcomScene.h"
#include "game/resources/SoundManager.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingHost.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using game::GameApplication;
using game::UserDefault;
using Keys = game::SettingsKeys;

// Writes down analytics events as plain text in the order they arrive, so a test can compare a
// whole sequence at once. A start with key "k" and channel "c" becomes "start k c".
class RecordingAnalytics final : public game::Analytics {
public:
    void start(const std::string& key, const std::string& channel) override {
        calls.push_back("start " + key + " " + channel);
    }
    void enterBackground() override { calls.emplace_back("background"); }
    void enterForeground() override { calls.emplace_back("foreground"); }
    void end() override { calls.emplace_back("end"); }
    // Grows for the life of the fixture. SetUp does not clear it, so a test that loops over
    // several applications has to do so itself.
    std::vector<std::string> calls;
};

// Gives the tests a temporary writable directory shared by the whole suite and a cleared store per
// test. Tests that loop over cases call SetUp again by hand to get the same clean start for each
// case, so SetUp has to work repeatedly on one fixture object.
class GameApplicationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal. Only after the call does it hold the real directory name.
        char pattern[] = "/tmp/skylarken-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory() = pattern;
        engine::FileUtils::getInstance().setWritablePath(directory());
        engine::FileUtils::getInstance().setAssetsRoot(SKYLARKEN_TEST_DIR "/fixtures");
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + directory() + "'").c_str()); }
    // A function-local static is built on first use, and both suite hooks reach the same string
    // through the returned reference.
    static std::string& directory() {
        static std::string dir;
        return dir;
    }

    void SetUp() override {
        // Nineteen characters, longer than the twelve a player name keeps, so a default first
        // start yields the name "0123456789ab".
        host.udid = "0123456789abcdefXYZ";
        auto& s = store();
        // Takes the first entry afresh on each pass, because a removal would invalidate an
        // iterator held across it. The loop ends at once on an empty store.
        while (!s.entries().empty())
            s.remove(s.entries().begin()->first);
        s.flush();
        game::AppState::iMusicEnable = 1;
        engine::Language::setOverride("en");
        game::HostServices::install(&host);
    }
    void TearDown() override {
        // The host is a member of the fixture and dies with it, so its pointer must be withdrawn
        // here or later code would reach a destroyed object.
        game::HostServices::install(nullptr);
        engine::Language::setOverride("");
        game::AppState::iMusicEnable = 1;
    }

    static engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }
    // True means the hero is unlocked, despite the name: hero 1 is seeded with true and the others
    // with false. A flag that is absent also reads as false, so a test that must tell "locked"
    // from "never written" has to ask the store directly.
    static bool lock(int hero) { return UserDefault::getBoolCfgByKey(Keys::heroLock(hero).c_str(), false); }
    static bool isNew(int hero) { return UserDefault::getBoolCfgByKey(Keys::heroNew(hero).c_str(), false); }
    // An older, already seeded store with count heroes.
    static void olderStore(int count, bool currentNumbering) {
        // With the mark present, initSys takes the store for one that has been started before. The
        // count and the numbering flag then decide whether the hero upgrade runs and whether old
        // flags are moved. Nothing else is written, so a test adds the hero flags, level or task
        // index it needs afterwards.
        UserDefault::saveBoolCf(Keys::USER_KEY_FIRST, true);
        UserDefault::saveIntCf(Keys::HERO_COUNT, count);
        UserDefault::saveBoolCf(Keys::KEY_LOCKHERO_BYRESID, currentNumbering);
    }
    // The logical keys present in the store (digest entries left out).
    static std::set<std::string> storedKeys() {
        std::set<std::string> keys;
        for (const auto& [key, value] : store().entries()) {
            // rfind with position 0 can match only at the start of the key, which makes it a
            // prefix test.
            if (key.rfind("Ruvelank_digest_", 0) != 0) keys.insert(key);
        }
        return keys;
    }

    // Members are destroyed in reverse order, so the pool outlives the host and the recorder.
    // Applications are locals of the test bodies and are gone before either, which matters because
    // their destructor still reports to the analytics object.
    engine::AutoreleasePool pool;
    testsupport::RecordingHost host;
    RecordingAnalytics analytics;
};

TEST_F(GameApplicationTest, FirstStartSeedsExactlyTheCatalogue) {
    GameApplication app(analytics, "key", "channel");
    app.initSys();

    // Eighteen single keys plus a lock and a new flag for each of 28 heroes make 74 keys. With one
    // digest per value the store must then hold 148 entries.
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
    for (int hero = 1; hero <= 28; ++hero) {
        expected[Keys::heroLock(hero)] = hero == 1 ? "1" : "0";
        expected[Keys::heroNew(hero)] = "0";
    }
    std::set<std::string> expectedKeys;
    for (const auto& [key, value] : expected) {
        expectedKeys.insert(key);
        EXPECT_EQ(UserDefault::getStrCfgByKey(key.c_str()), value) << key;
    }
    // Comparing the whole sets catches an extra key as well as an absent one; the value checks
    // above would notice only the latter.
    EXPECT_EQ(storedKeys(), expectedKeys);
    EXPECT_EQ(store().entries().size(), 2 * expectedKeys.size()) << "every value has its digest";
}

TEST_F(GameApplicationTest, PlayerNameIsTheDeviceIdCutToTwelveCharacters) {
    struct Case {
        const char* udid;
        const char* name;
    };
    // The cut counts characters, not bytes. The Chinese id has 14 characters of three UTF-8 bytes
    // each and keeps 12 of them, 36 bytes; a cut at 12 bytes would leave only four characters.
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
        // Empties the store again, since otherwise the name seeded by the previous case would
        // still be there and would not be derived anew. It also resets the device id, so the
        // case's own id has to be set after it.
        SetUp();
        host.udid = c.udid;
        GameApplication app(analytics, "", "");
        app.initSys();
        EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), c.name);
    }
}

TEST_F(GameApplicationTest, SecondStartDoesNotReseed) {
    {
        GameApplication app(analytics, "", "");
        app.initSys();
    }
    UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 340);
    UserDefault::saveBoolCf(Keys::heroLock(19).c_str(), true);
    UserDefault::saveBoolCf(Keys::TAG_NEED_HELP, false);
    // A different device id makes an unwanted reseed visible: the name would turn into
    // "another-devi" instead of staying as first seeded.
    host.udid = "another-device";
    GameApplication app(analytics, "", "");
    app.initSys();
    EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0), 340);
    EXPECT_TRUE(lock(19));
    EXPECT_FALSE(UserDefault::getBoolCfgByKey(Keys::TAG_NEED_HELP, true));
    EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), "0123456789ab");
}

TEST_F(GameApplicationTest, AStoreWithNothingIntactIsSeededAgain) {
    {
        GameApplication app(analytics, "", "");
        app.initSys();
    }
    UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 340);
    // Every digest gone: nothing in the store can be trusted, so this is a first start.
    for (const std::string& key : Keys::all())
        store().remove(UserDefault::digestKey(key.c_str()));
    host.udid = "another-device";
    GameApplication app(analytics, "", "");
    app.initSys();
    // The default of -1 tells a seeded 0 apart from a key that is absent.
    EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, -1), 0);
    EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), "another-devi");
}

// A store played for a while: coins, a level, a bought hero, a name, the tutorial done, tasks under way.
void playedStore(GameApplication& app) {
    // Seeding comes first and the played values overwrite it. Every save goes through UserDefault,
    // so values and digests agree, and keys not named here keep their first-start values.
    app.initSys();
    UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 4321);
    UserDefault::saveIntCf(Keys::KEY_HERO_LV, 12);
    UserDefault::saveIntCf(Keys::KEY_HERO_EXP, 77);
    UserDefault::saveBoolCf(Keys::heroLock(19).c_str(), true); // bought
    UserDefault::saveBoolCf(Keys::heroLock(26).c_str(), true); // level 10 unlocks it
    UserDefault::saveBoolCf(Keys::heroNew(26).c_str(), true);
    UserDefault::saveIntCf(Keys::USER_CURHERO, 19);
    UserDefault::saveDataByKeyValue(Keys::KEY_NAME, "Larken Fan");
    UserDefault::saveBoolCf(Keys::TAG_NEED_HELP, false);
    UserDefault::saveIntCf(Keys::USER_KEY_TASK_INDEX, 7);
    UserDefault::saveIntCf(Keys::USER_KEY_TASK_CUR_COUNT, 3);
    UserDefault::saveIntCf(Keys::USER_KEY_BEST, 131);
    UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, 4);
}

// The store as its file would load after damage to the file's bytes.
void loadDamaged(const std::string& content) {
    engine::SettingsStore& s = engine::SettingsStore::getInstance();
    // The entries are written straight into the store and not through UserDefault, which would
    // compute fresh digests and hide the damage. A changed value thus keeps the digest line of its
    // old value. Clearing the store first ensures that a line lost from the text is really absent
    // afterwards.
    while (!s.entries().empty())
        s.remove(s.entries().begin()->first);
    for (const auto& [key, value] : engine::SettingsStore::parse(content).entries)
        s.setStringForKey(key, value);
}

// One way to harm the serialized text, together with what that harm may cost. An empty lost list
// means that all the played values checked must survive.
struct KeyDamage {
    const char* name;
    std::function<void(std::string& file)> damage;
    std::vector<std::string> lost; // keys expected at their first-start value afterwards
};

TEST_F(GameApplicationTest, DamageToTheMarkOrTheHeroCountReseedsOnlyTheDamagedKeys) {
    auto removeLine = [](std::string& file, const std::string& start) {
        // The leading newline ties the match to the start of a line, so the very first line of the
        // file cannot be found this way. With the newline at index 1 and the next at 4, the erase
        // starts at 2 and takes 3 characters: the two of the line and its own newline.
        std::size_t at = file.find("\n" + start);
        ASSERT_NE(at, std::string::npos) << start;
        file.erase(at + 1, file.find('\n', at + 1) - at);
    };
    // The tab ends the key, so a key that is merely the beginning of a longer one does not match
    // the wrong line.
    auto digestLine = [](const char* key) { return UserDefault::digestKey(key) + "\t"; };
    // The replacements keep the length: 17 characters for the newline, USER_KEY_FIRST, tab and
    // digit, and 14 for hero_count with its two digits. Change a key or value here and the count
    // must follow, or neighbouring bytes are overwritten.
    const KeyDamage cases[] = {
        {"mark's digest line deleted",
         [&](std::string& file) { removeLine(file, digestLine(Keys::USER_KEY_FIRST)); },
         {}},
        {"mark's value changed",
         [](std::string& file) { file.replace(file.find("\nUSER_KEY_FIRST\t1"), 17, "\nUSER_KEY_FIRST\t2"); },
         {}},
        {"hero_count's value changed",
         [](std::string& file) { file.replace(file.find("\nhero_count\t28"), 14, "\nhero_count\t82"); },
         {}},
        {"hero_count's digest line deleted",
         [&](std::string& file) { removeLine(file, digestLine(Keys::HERO_COUNT)); },
         {}},
        {"mark and the coins' digest deleted",
         [&](std::string& file) {
             removeLine(file, digestLine(Keys::USER_KEY_FIRST));
             removeLine(file, digestLine(Keys::USERDATA_BIAONUM));
         },
         {Keys::USERDATA_BIAONUM}},
    };
    for (const KeyDamage& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::string file;
        {
            GameApplication app(analytics, "", "");
            playedStore(app);
            // Taken while the played store is complete, so the text holds matching value and
            // digest lines before the damage is applied.
            file = engine::SettingsStore::serialized(store().entries());
        }
        c.damage(file);
        loadDamaged(file);
        // Begins recording after the first application is done, so the single "settings: " line
        // expected below can come only from the damaged start.
        testsupport::LogLines log;
        GameApplication app(analytics, "", "");
        app.initSys();

        auto kept = [&](const char* key, const std::string& value) {
            // Compares the text of the keys, since lost holds strings and key is a C string. Lost
            // keys are skipped here and checked for their seeded value further down.
            bool lost = std::find(c.lost.begin(), c.lost.end(), key) != c.lost.end();
            if (!lost) {
                EXPECT_EQ(UserDefault::getStrCfgByKey(key), value) << key;
            }
        };
        kept(Keys::USERDATA_BIAONUM, "4321");
        kept(Keys::KEY_HERO_LV, "12");
        kept(Keys::KEY_HERO_EXP, "77");
        kept(Keys::USER_CURHERO, "19");
        kept(Keys::KEY_NAME, "Larken Fan");
        kept(Keys::TAG_NEED_HELP, "0");
        kept(Keys::USER_KEY_TASK_INDEX, "7");
        kept(Keys::USER_KEY_TASK_CUR_COUNT, "3");
        kept(Keys::USER_KEY_BEST, "131");
        // Unlike an older store's upgrade, the hero flags on intact lines are kept.
        for (int hero = 1; hero <= 28; ++hero) {
            EXPECT_EQ(lock(hero), hero == 1 || hero == 19 || hero == 26) << hero;
            EXPECT_EQ(isNew(hero), hero == 26) << hero;
        }
        // The only key listed as lost in these cases is the coin count, whose first-start value is
        // 0. A case that loses a key seeded with something else would need its own expected value.
        for (const std::string& key : c.lost)
            EXPECT_EQ(UserDefault::getStrCfgByKey(key.c_str()), "0") << key;
        EXPECT_TRUE(UserDefault::getBoolCfgByKey(Keys::USER_KEY_FIRST, false));
        EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::HERO_COUNT, 0), 28);
        const std::vector<std::string> lines = log.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.rfind("settings: ", 0) == 0; }),
                  1)
            << ::testing::PrintToString(lines);
    }
}

// A hero the player's level unlocks comes back with its lock line; a bought one cannot be told from the rest.
TEST_F(GameApplicationTest, ALostHeroLockIsUnlockedAgainWhenTheLevelEarnsIt) {
    {
        GameApplication app(analytics, "", "");
        playedStore(app);
    }
    // Removing a digest is enough to make its value count as lost. The stored level of 12 is
    // intact and exceeds the 10 that hero 26 needs, so that flag is earned back; hero 19 was
    // bought and falls back to the seeded 0.
    for (const std::string& key : {std::string(Keys::USER_KEY_FIRST), Keys::heroLock(26), Keys::heroLock(19)})
        store().remove(UserDefault::digestKey(key.c_str()));
    testsupport::LogLines log;
    GameApplication app(analytics, "", "");
    app.initSys();
    EXPECT_TRUE(lock(26));
    EXPECT_FALSE(lock(19));
    EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0), 4321);
    // Matches the full log text, including the order of the lost keys: 19 is named before 26
    // although the digests were removed the other way round.
    EXPECT_EQ(
        log.count("settings: USER_KEY_FIRST was damaged in a store with intact lines; re-seeded only what "
                  "was lost: hero_lock_19 hero_lock_26"),
        1)
        << ::testing::PrintToString(log.lines());
}

// Damage to the file's bytes at random: cut, zeroed blocks, flipped bits, lines deleted and inserted.
std::string damaged(const std::string& file, std::mt19937& random, std::string& what) {
    // Works on a copy, so every case starts from the same undamaged text. The description goes
    // into what, which lets a failure be understood without replaying the random sequence.
    std::string out = file;
    // Gives an index from 0 to size - 1. The size must not be zero, because size - 1 would wrap
    // round to the largest value.
    auto at = [&](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    };
    auto lineStarts = [](const std::string& text) {
        std::vector<std::size_t> starts{0};
        // Stopping one short of the end keeps a final newline from counting as the start of
        // another, empty line. The text "a\nbc\n" gives 0 and 2. Index 0 is always in the list, so
        // there is something to pick even from an empty text.
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\n') starts.push_back(i + 1);
        return starts;
    };
    switch (random() % 5) {
    case 0: {
        std::size_t cut = at(out.size());
        out.resize(cut);
        what = "cut at " + std::to_string(cut);
        break;
    }
    case 1: {
        std::size_t start = at(out.size());
        std::size_t length = 1 + at(4096);
        // The length runs from 1 to 4096 and may reach past the end, so the end of the range is
        // clamped to the size of the text.
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(start),
                  out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), start + length)), '\0');
        what = "zeroed " + std::to_string(length) + " bytes at " + std::to_string(start);
        break;
    }
    case 2: {
        int flips = 1 + static_cast<int>(random() % 4);
        what = "bits flipped at";
        for (int i = 0; i < flips; ++i) {
            std::size_t byte = at(out.size());
            out[byte] = static_cast<char>(out[byte] ^ (1 << (random() % 8)));
            what += " " + std::to_string(byte);
        }
        break;
    }
    case 3: {
        int lines = 1 + static_cast<int>(random() % 3);
        what = "lines deleted at";
        for (int i = 0; i < lines; ++i) {
            // Computed again for each deletion, as the previous one moved everything behind it.
            // The offsets noted in what therefore refer to the text as it stood at that step. A
            // last line without a newline is erased up to the end.
            std::vector<std::size_t> starts = lineStarts(out);
            std::size_t start = starts[at(starts.size())];
            std::size_t end = out.find('\n', start);
            out.erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
            what += " " + std::to_string(start);
        }
        break;
    }
    default: {
        // A line of another key's name with a value of its own, or bytes of no key at all.
        std::vector<std::size_t> starts = lineStarts(out);
        // Inserting at a line start leaves the existing lines whole. An inserted line may still
        // repeat a key that is already there, and then the test's comparison of parsed entries
        // decides whether that key counts as intact.
        std::size_t start = starts[at(starts.size())];
        std::vector<std::string> keys = Keys::all();
        std::string line = random() % 2 ? keys[at(keys.size())] + "\t" + std::to_string(random() % 10000)
                                        : "garbage " + std::to_string(random());
        out.insert(start, line + "\n");
        what = "inserted '" + line + "' at " + std::to_string(start);
        break;
    }
    }
    return out;
}

// Whatever the damage, every key whose value and digest lines came through keeps its value.
TEST_F(GameApplicationTest, RandomDamageCostsOnlyTheDamagedLines) {
    std::string file;
    {
        GameApplication app(analytics, "", "");
        playedStore(app);
        file = engine::SettingsStore::serialized(store().entries());
    }
    const engine::SettingsStore::Entries original = engine::SettingsStore::parse(file).entries;
    // The first case zeroes exactly 4096 bytes and keeps the rest, so the file must be longer than
    // that for any line to survive.
    ASSERT_GT(file.size(), 4096u);
    constexpr int kCases = 1000;
    // A fixed seed repeats the same cases on every run with the same standard library, so the case
    // number in a failure message can be found again.
    std::mt19937 random(34);
    int failures = 0;
    // Stops starting new cases after five failures, so one broken rule does not flood the output
    // with a thousand reports. A single case can still report several keys.
    for (int index = 0; index < kCases && failures < 5; ++index) {
        std::string what = "the first 4 KB zeroed";
        const std::string content =
            index == 0 ? std::string(4096, '\0') + file.substr(4096) : damaged(file, random, what);
        const engine::SettingsStore::Entries read = engine::SettingsStore::parse(content).entries;
        // A key that was never written is absent from the original and so never counts as the
        // same, which leaves it out of the check. For a present key the parsed text must hold an
        // equal value.
        auto same = [&](const std::string& key) {
            auto was = original.find(key);
            auto is = read.find(key);
            return was != original.end() && is != read.end() && was->second == is->second;
        };
        std::vector<std::string> intact;
        for (const std::string& key : Keys::all()) {
            // Both lines are needed, because a value whose digest was harmed is expected to be
            // lost even if its own bytes came through.
            if (same(key) && same(UserDefault::digestKey(key.c_str()))) intact.push_back(key);
        }
        loadDamaged(content);
        {
            // The application is destroyed before the values are read, so the next case can build
            // its own without two existing at once.
            GameApplication app(analytics, "", "");
            app.initSys();
        }
        for (const std::string& key : intact) {
            std::string value = UserDefault::getStrCfgByKey(key.c_str());
            if (value == original.at(key)) continue;
            ADD_FAILURE() << "case " << index << " (" << what << "): " << key << " was " << original.at(key)
                          << ", now '" << value << "'";
            ++failures;
        }
    }
}

// A stored count of 28 means there are no heroes to add, and then the renumbering is skipped too,
// even with the numbering flag false. Hero 10 keeps its flag instead of passing it to 13, and the
// numbering flag stays false.
TEST_F(GameApplicationTest, FullHeroCountSkipsTheUpgrade) {
    olderStore(28, false);
    UserDefault::saveBoolCf(Keys::heroLock(10).c_str(), true);
    GameApplication app(analytics, "", "");
    app.initSys();
    EXPECT_TRUE(lock(10));
    EXPECT_FALSE(lock(13));
    EXPECT_FALSE(UserDefault::getBoolCfgByKey(Keys::KEY_LOCKHERO_BYRESID, false));
}

struct Renumbering {
    std::vector<int> unlockedBefore;
    std::vector<int> unlockedAfter; // among heroes 0..13
};

TEST_F(GameApplicationTest, UpgradeRenumbersOldHeroFlagsOnce) {
    // The cases show 0, 1, 2 and 9 moving up by one and 10 moving to 13, while 11 and 12 stay.
    // Those with neighbouring heroes guard the order of the moves: for {9, 10} the old flag of 10
    // must reach 13 before that of 9 lands on 10, and no flag may move twice.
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
        // Starts at 0 because the old numbering had a hero 0, whose flag must be gone after the
        // move.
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
    // With an old count of 11, hero 13 falls in the range the upgrade treats as new and would lock
    // by default, yet it has just received the flag of hero 10.
    olderStore(11, false);
    UserDefault::saveBoolCf(Keys::heroLock(10).c_str(), true);
    GameApplication app(analytics, "", "");
    app.initSys();
    EXPECT_TRUE(lock(13));
    EXPECT_FALSE(lock(10));
}

TEST_F(GameApplicationTest, UpgradeUnlocksNewHeroesByLevelAndTask) {
    // Heroes 21 to 28 are the new ones here, and the numbering is already current, so no flag
    // moves. Level 35 is enough for 24 and 26 but not for the others.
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
        // isNew returns false for an absent key as well, so the store is asked directly to prove
        // that a false flag was written.
        EXPECT_TRUE(store().get(Keys::heroNew(hero)).has_value()) << "new flag written for " << hero;
    }
    EXPECT_TRUE(lock(19)) << "heroes within the old count are left alone";
    EXPECT_FALSE(lock(9)) << "level heroes within the old count are the roster's to unlock";
}

TEST_F(GameApplicationTest, UpgradeUnlocksTaskHeroesAtTheirIndex) {
    // No level is stored, which leaves the task index of 25 as the only progress: it is enough for
    // heroes 14 and 15, but not for 16.
    olderStore(13, true);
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
    // Only the host value 1 switches sound on; 0 and 2 both switch it off, even when the stored
    // choice was on.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, false}, {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        SetUp();
        UserDefault::saveBoolCf(Keys::KEY_MUSIC, c.stored);
        UserDefault::saveBoolCf(Keys::KEY_EFFECT, c.stored);
        game::AppState::iMusicEnable = c.host;
        GameApplication app(analytics, "", "");
        app.initSys();
        // The default is the opposite of the expected value, so a key that is absent or unreadable
        // fails the check instead of passing by chance.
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
    // Of the stored values here only "7" survives; text, an address, an empty value, 0 and an
    // absent key all end as "-1". The first-start mark is not set either, so the "7" also shows
    // that seeding leaves this value alone.
    const Case cases[] = {
        {nullptr, "-1"}, {"", "-1"},    {"-1", "-1"},
        {"0", "-1"},     {"abc", "-1"}, {"http://127.0.0.1:8080/report?score=12", "-1"},
        {"7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        SetUp();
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
    // French takes the English text, while Chinese and Japanese have their own. The task's total
    // fills the number in the text: 10 gives "Collect 10 coins in total".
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
        // Must follow SetUp, which sets the language back to English, and precede initSys, which
        // loads the text.
        engine::Language::setOverride(c.language);
        // A full count with the current numbering avoids both seeding and upgrade, so the task
        // values saved next reach the loader unchanged.
        olderStore(28, true);
        UserDefault::saveIntCf(Keys::USER_KEY_TASK_INDEX, c.index);
        UserDefault::saveIntCf(Keys::USER_KEY_TASK_CUR_COUNT, 3);
        UserDefault::saveBoolCf(Keys::USER_KEY_TASK_TOTAL_COMPLETED, true);
        GameApplication app(analytics, "", "");
        app.initSys();
        // The index is passed on as stored, even 99, and is not brought back into the range of the
        // chain.
        EXPECT_EQ(app.iTaskIndex, c.index);
        EXPECT_EQ(app.iTaskCurCount, 3);
        EXPECT_TRUE(app.bTaskAllCompleted);
        EXPECT_EQ(app.iTaskType, c.type);
        EXPECT_EQ(app.iTaskTotal, c.total);
        EXPECT_EQ(app.arrTaskText, std::vector<std::string>{c.text});
    }
}

TEST_F(GameApplicationTest, InitSysResetsTheAppState) {
    GameApplication app(analytics, "", "");
    // Each field gets a value different from the one expected after initSys, so a field that was
    // not reset would show.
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
    // Finishes the pending save from the first start, so the failures below come only from the
    // blocked path.
    ASSERT_TRUE(store().drain());
    const std::string blocker = store().filePath() + ".tmp";
    // A directory with the temporary file's name makes opening that file fail, even for a user
    // such as root whom permission bits would not stop.
    std::filesystem::create_directories(blocker); // where the temporary file goes
    host.calls.clear();
    // Three failed saves in a row, each followed by a frame so that a toast could appear each
    // time. Only one is expected.
    for (int coins = 1; coins <= 3; ++coins) {
        UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, coins);
        EXPECT_FALSE(store().drain());
        engine::Director::getInstance()->step(0); // the toast is shown on the frame thread
    }
    std::filesystem::remove(blocker);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{
                  "doReactiveToast Progress cannot be saved: the device storage is full or not writable."}));
    // A failed save does not undo the value in memory: the third coin count is still readable, and
    // the next save can write once the path is free.
    EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0), 3);
    UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 4);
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
        // The recorder still holds the "end" from the previous case's application, which was
        // destroyed when that pass of the loop finished.
        analytics.calls.clear();
        game::AppState::iMusicEnable = c.host;
        GameApplication app(analytics, "", "");
        app.initSys();
        app.pSoundManager->playBgMusic("Music/snd_bg_1.mp3");
        // Set only on the application, not in the store, so the values read back after going to
        // the background must have been written by that call.
        app.iTaskCurCount = 6;
        app.iTaskIndex = 2;
        app.applicationDidEnterBackground();
        EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
        EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USER_KEY_TASK_CUR_COUNT, 0), 6);
        EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USER_KEY_TASK_INDEX, 0), 2);
        // Accepts paused as well as stopped, since with the host switch at 0 the music never
        // started.
        EXPECT_NE(engine::AudioEngine::getInstance().getMusicState(),
                  engine::AudioEngine::MusicState::Playing);
        app.applicationWillEnterForeground();
        EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
        EXPECT_EQ(engine::AudioEngine::getInstance().getMusicState(), c.afterForeground);
        EXPECT_EQ(analytics.calls, (std::vector<std::string>{"background", "foreground"}));
        // The audio engine outlives the application, so music left playing would carry over into
        // the next case.
        engine::AudioEngine::getInstance().stopBackgroundMusic();
    }
}

TEST_F(GameApplicationTest, DestructionEndsAnalytics) {
    { GameApplication app(analytics, "", ""); }
    // The launch call never ran, so no start is recorded: construction alone sends nothing to
    // analytics, and the end comes regardless.
    EXPECT_EQ(analytics.calls, std::vector<std::string>{"end"});
}

} // namespace

namespace {

// Runs the real launch path with the welcome scene as first scene and moves the director by hand,
// one frame per step. The first step shows the white scene and prepares the settings; two more
// steps bring the next scene.
TEST_F(GameApplicationTest, LaunchShowsOneWhiteFrameThenHandsOver) {
    {
        GameApplication app(analytics, "0123456789abcdef01234567", "test-channel", &game::WelcomScene::scene);
        engine::Director* director = engine::Director::getInstance();
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
        EXPECT_EQ(director->getWinSize().width, 1080.0f);
        EXPECT_EQ(director->getWinSize().height, 1920.0f);
        // The whole list is compared, so the start-up event must be the only call the host has
        // received by the end of launch.
        EXPECT_EQ(host.calls, std::vector<std::string>{"doReactive " +
                                                       std::to_string(game::HostServices::kEventStartUp)});
        EXPECT_EQ(analytics.calls, std::vector<std::string>{"start 0123456789abcdef01234567 test-channel"});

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
        // Half of 1080 by 1920: the white node is placed by its centre and covers the whole design
        // area.
        EXPECT_EQ(blank->getPosition().x, 540.0f);
        EXPECT_EQ(blank->getPosition().y, 960.0f);
        EXPECT_EQ(blank->getColor().r, 255);
        EXPECT_EQ(blank->getColor().g, 255);
        EXPECT_EQ(blank->getColor().b, 255);
        // The settings were prepared while the logo showed.
        EXPECT_TRUE(UserDefault::getBoolCfgByKey(Keys::USER_KEY_FIRST, false));
        ASSERT_TRUE(app.pSoundManager);

        director->step(1.0f / 60.0f);
        director->step(1.0f / 60.0f);
        engine::Scene* next = director->getRunningScene();
        ASSERT_NE(next, nullptr);
        // The logo is gone (its address may be reused, so look at the contents).
        for (const engine::Node* child : next->getChildren()) {
            EXPECT_EQ(dynamic_cast<const game::WelcomScene*>(child), nullptr);
        }
    }
    engine::Director::destroyInstance();
}

} // namespace
