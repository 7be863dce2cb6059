/*
 * Checks the saved-settings layer, which stores each value beside a digest entry and reads a pair
 * that does not match as if the key were absent. The tests write through UserDefault, then inspect
 * or damage the raw entries in the settings store singleton beneath it, and read back through the
 * typed getters. Two tests also go to disk: they drain the store's writer first, since the file
 * holds the saved entries for sure only after that. The store is shared by the whole process, so
 * it is emptied before each test.
 */
#include "game/app/UserDefault.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "tests/support/StoreFolder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

using game::UserDefault;

// Each test process keeps its store in a fresh directory, and each test starts from an empty store.
class UserDefaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::StoreFolder::create("/tmp/skylarken-userdefault"); }
    static void TearDownTestSuite() { testsupport::StoreFolder::remove(); }
    static std::string& directory() { return testsupport::StoreFolder::path(); }

    // Also called in the middle of DamagedFileLosesOnlyTheDamagedKeys, to clear the shared store
    // between its cases.
    void SetUp() override { testsupport::StoreFolder::empty(); }

    static engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }

    // Lives as long as the fixture object, so whatever is autoreleased during a test stays usable
    // until that test is over.
    engine::AutoreleasePool pool;
};

// An empty text passes too, so callers have to check the length as well.
bool isLowerHex(const std::string& text) {
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(UserDefaultTest, SavedIntegerHasItsDigestAndReadsBack) {
    UserDefault::saveIntCf("userdata_biaonum", 120);
    EXPECT_EQ(store().getStringForKey("userdata_biaonum"), "120");
    std::string digest = store().getStringForKey("Ruvelank_digest_userdata_biaonum");
    EXPECT_EQ(digest.size(), 40u);
    EXPECT_TRUE(isLowerHex(digest)) << digest;
    EXPECT_EQ(UserDefault::getIntCfgByKey("userdata_biaonum", 0), 120);

    // Handed to the writer at once: once it is done, a store loaded afresh from the file holds both.
    ASSERT_TRUE(store().drain());
    // A second store on the same path sees only what reached the file, not the singleton's memory.
    engine::SettingsStore reloaded(store().filePath());
    EXPECT_EQ(reloaded.getStringForKey("userdata_biaonum"), "120");
    EXPECT_EQ(reloaded.getStringForKey("Ruvelank_digest_userdata_biaonum"), digest);
}

// The digest must be the plain SHA-1 of key, value and suffix bytes, as another implementation computes it.
TEST_F(UserDefaultTest, DigestMatchesTheSha1sumCommand) {
    const std::string key = "key_name";
    const std::string value = "Lärche 云雀";
    UserDefault::saveDataByKeyValue(key.c_str(), value.c_str());

    // The inner block closes the stream, and so flushes it, before the command reads the file.
    std::string file = directory() + "/digest-input";
    {
        std::ofstream out(file, std::ios::binary);
        out << key << value << UserDefault::digestSuffix();
    }
    FILE* pipe = popen(("sha1sum '" + file + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 128> line{};
    bool read = std::fgets(line.data(), line.size(), pipe) != nullptr;
    int status = pclose(pipe);
    if (!read || status != 0) GTEST_SKIP() << "the sha1sum command is not available";
    // The command prints the 40 hex digits first and the file name after them, so only the first
    // 40 characters are compared.
    EXPECT_EQ(store().getStringForKey("Ruvelank_digest_key_name"), std::string(line.data(), 40));
}

// One way to spoil a stored pair; apply works on the raw store, so no digest is brought up to
// date.
struct Damage {
    const char* what;
    void (*apply)(engine::SettingsStore&);
};

// Whichever half of the pair is changed, all getters must answer as for a key that was never
// saved.
TEST_F(UserDefaultTest, DamagedEntriesReadAsAbsent) {
    const Damage cases[] = {
        {"value edited by hand",
         [](engine::SettingsStore& s) { s.setStringForKey("userdata_biaonum", "999"); }},
        {"digest deleted", [](engine::SettingsStore& s) { s.remove("Ruvelank_digest_userdata_biaonum"); }},
        {"digest cut short",
         [](engine::SettingsStore& s) {
             std::string d = s.getStringForKey("Ruvelank_digest_userdata_biaonum");
             s.setStringForKey("Ruvelank_digest_userdata_biaonum", d.substr(0, 39));
         }},
        {"digest made longer",
         [](engine::SettingsStore& s) {
             std::string d = s.getStringForKey("Ruvelank_digest_userdata_biaonum");
             s.setStringForKey("Ruvelank_digest_userdata_biaonum", d + "0");
         }},
        {"digest in upper case",
         [](engine::SettingsStore& s) {
             std::string d = s.getStringForKey("Ruvelank_digest_userdata_biaonum");
             // The cast to unsigned char is needed because toupper is undefined for negative char
             // values.
             for (char& c : d)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             s.setStringForKey("Ruvelank_digest_userdata_biaonum", d);
         }},
        {"value emptied", [](engine::SettingsStore& s) { s.setStringForKey("userdata_biaonum", ""); }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // Saving again restores a matching pair, so the damage of one case does not carry over
        // into the next.
        UserDefault::saveIntCf("userdata_biaonum", 120);
        c.apply(store());
        EXPECT_EQ(UserDefault::getDataByKey("userdata_biaonum"), nullptr);
        EXPECT_EQ(UserDefault::getIntCfgByKey("userdata_biaonum", 0), 0);
        // A second default shows that the answer is the caller's own: 7 comes back as 7, not as 0
        // and not as the stored 999.
        EXPECT_EQ(UserDefault::getIntCfgByKey("userdata_biaonum", 7), 7);
        EXPECT_EQ(UserDefault::getStrCfgByKey("userdata_biaonum"), "");
        // The bad entries stay until the key is written again.
        EXPECT_TRUE(store().get("userdata_biaonum").has_value());
    }
}

// One way to spoil the settings file as a whole; damage takes the sound text and returns the
// spoilt one.
struct DamagedFile {
    const char* what;
    std::string (*damage)(std::string file);
    std::set<std::string> lost; // the logical keys that read as absent afterwards
    bool keptAside = true;      // the file itself differs from what the store writes
};

// Searching for the newline plus start matches only at a line's beginning, so "key_hero_lv" does
// not hit its digest line, whose key merely ends that way. In "A\nBC\nD" with start "B", at is 1
// and the next newline is at 4, so 3 characters from index 2 go: "BC\n". The line must exist and
// not be the first: otherwise at is npos, at + 1 wraps to 0, and the first line is erased instead.
std::string withoutLine(std::string file, const std::string& start) {
    std::size_t at = file.find("\n" + start);
    return file.erase(at + 1, file.find('\n', at + 1) - at);
}

// The player's progress in a file damaged by hand, a bad disk or a cut copy: every key but the damaged
// ones keeps its value.
TEST_F(UserDefaultTest, DamagedFileLosesOnlyTheDamagedKeys) {
    const std::map<std::string, std::string> progress = {
        {"userdata_biaonum", "120"}, {"key_hero_lv", "7"}, {"hero_lock_1", "1"},   {"hero_lock_3", "1"},
        {"hero_lock_5", "1"},        {"hero_lock_6", "0"}, {"key_name", "Lärche"},
    };
    for (const auto& [key, value] : progress)
        UserDefault::saveDataByKeyValue(key.c_str(), value.c_str());
    ASSERT_TRUE(store().drain());
    std::ifstream in(store().filePath(), std::ios::binary);
    const std::string sound((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Seven keys, each with a value and a digest entry, make the 14 in the last line. The cases
    // below rely on this layout.
    ASSERT_EQ(sound.substr(sound.size() - 7), "END 14\n") << "the last line ends the file";

    const DamagedFile cases[] = {
        {"a digest line deleted",
         [](std::string f) { return withoutLine(std::move(f), "Ruvelank_digest_hero_lock_5\t"); },
         {"hero_lock_5"}},
        {"a value line deleted",
         [](std::string f) { return withoutLine(std::move(f), "key_hero_lv\t"); },
         {"key_hero_lv"}},
        {"a value edited",
         [](std::string f) { return f.replace(f.find("key_hero_lv\t7"), 13, "key_hero_lv\t70"); },
         {"key_hero_lv"},
         false}, // a sound file: only the digest sees it
        {"a line added", [](std::string f) { return f.insert(f.find('\n') + 1, "one more line\n"); }, {}},
        {"an entry added",
         [](std::string f) { return f.insert(f.find('\n') + 1, "userdata_biaonum\t9999\n"); },
         {"userdata_biaonum"}},
        {"the final newline missing",
         [](std::string f) {
             f.pop_back();
             return f;
         },
         {}},
        {"a byte-order mark", [](std::string f) { return f.insert(0, "\xEF\xBB\xBF"); }, {}},
        {"line ends made CRLF",
         [](std::string f) {
             // After the insert the newline sits at at + 1, so the step of 2 moves past it; a
             // smaller step would find the same newline for ever. "a\nb\n" becomes "a\r\nb\n" and
             // the search goes on from index 3.
             for (std::size_t at = 0; (at = f.find('\n', at)) != std::string::npos; at += 2)
                 f.insert(at, "\r");
             return f;
         },
         {},
         false},
        {"the first and last lines lost",
         [](std::string f) {
             f.resize(f.rfind("END"));
             return f.erase(0, f.find('\n') + 1);
         },
         {}},
        {"cut inside the last value",
         [](std::string f) {
             // Keeps "12" of the value 120 and drops all that follows. Only this key may be lost,
             // so the case depends on its value being the last entry in the file.
             f.resize(f.rfind("120") + 2);
             return f;
         },
         {"userdata_biaonum"}},
        {"a line garbled",
         [](std::string f) { return f.replace(f.find("hero_lock_3\t"), 12, "hero_lock_3\\q"); },
         {"hero_lock_3"}},
    };
    const std::string path = directory() + "/damaged/settings.txt";
    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, or a .bad file left by an earlier one would satisfy the
        // check below.
        std::filesystem::remove_all(directory() + "/damaged");
        std::filesystem::create_directories(directory() + "/damaged");
        // The temporary stream closes at the end of this statement, before the store opens the
        // path.
        std::ofstream(path, std::ios::binary) << c.damage(sound);
        {
            // The game's store as a start from the damaged file finds it.
            engine::SettingsStore started(path);
            SetUp();
            // Entries are copied raw, digests included. Saving them through UserDefault would
            // compute new digests and hide the damage.
            for (const auto& [key, value] : started.entries())
                store().setStringForKey(key, value);
        }
        EXPECT_EQ(std::filesystem::exists(path + ".bad"), c.keptAside);
        for (const auto& [key, value] : progress) {
            // A lost key reads as "", and the others must still have their exact value.
            EXPECT_EQ(UserDefault::getStrCfgByKey(key.c_str()), c.lost.count(key) ? "" : value) << key;
        }
    }
}

// A stored text and what each typed getter makes of it.
struct Typed {
    const char* stored;
    bool asBool; // read with default true
    int asInt;   // read with default -1
};

// The default counts only for an absent key: "abc" is present, so it reads as 0 and not as -1,
// while "12abc" gives its leading 12. Of these texts only "0" and "false" read as false.
TEST_F(UserDefaultTest, TypedGettersReadStoredTexts) {
    const Typed cases[] = {
        {"0", false, 0},         {"1", true, 1},      {"false", false, 0}, {"true", true, 0},
        {"-1", true, -1},        {"12abc", true, 12}, {"abc", true, 0},    {"2147483647", true, 2147483647},
        {"http://x/r", true, 0},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.stored);
        UserDefault::saveDataByKeyValue("key_tijiao", c.stored);
        // Asking with both defaults proves that the stored text decides the answer.
        EXPECT_EQ(UserDefault::getBoolCfgByKey("key_tijiao", true), c.asBool);
        EXPECT_EQ(UserDefault::getBoolCfgByKey("key_tijiao", false), c.asBool);
        EXPECT_EQ(UserDefault::getIntCfgByKey("key_tijiao", -1), c.asInt);
        EXPECT_EQ(UserDefault::getStrCfgByKey("key_tijiao"), c.stored);
    }
}

TEST_F(UserDefaultTest, AbsentKeysGiveTheCallersDefault) {
    EXPECT_EQ(UserDefault::getDataByKey("hero_count"), nullptr);
    EXPECT_EQ(UserDefault::getIntCfgByKey("hero_count", 0), 0);
    EXPECT_TRUE(UserDefault::getBoolCfgByKey("tag_need_help", true));
    EXPECT_FALSE(UserDefault::getBoolCfgByKey("tag_need_help", false));
    EXPECT_EQ(UserDefault::getStrCfgByKey("key_name"), "");
    // Storing "" is possible but reads back as absent.
    UserDefault::saveDataByKeyValue("key_name", "");
    EXPECT_EQ(UserDefault::getDataByKey("key_name"), nullptr);
}

TEST_F(UserDefaultTest, BooleansAreStoredAsZeroOrOne) {
    UserDefault::saveBoolCf("key_music", true);
    EXPECT_EQ(store().getStringForKey("key_music"), "1");
    UserDefault::saveBoolCf("key_music", false);
    EXPECT_EQ(store().getStringForKey("key_music"), "0");
    EXPECT_FALSE(UserDefault::getBoolCfgByKey("key_music", true));
}

// Two keys with the same value 5 must get different digests.
TEST_F(UserDefaultTest, TheKeyIsPartOfTheDigest) {
    UserDefault::saveIntCf("user_key_score", 5);
    UserDefault::saveIntCf("user_key_best", 5);
    EXPECT_NE(store().getStringForKey("Ruvelank_digest_user_key_score"),
              store().getStringForKey("Ruvelank_digest_user_key_best"));
    // Nor can a value with its digest be moved to another key.
    store().setStringForKey("user_key_best", "77");
    // This digest is valid for 77 under user_key_score, so under user_key_best it does not match
    // and the default 0 comes back.
    store().setStringForKey("Ruvelank_digest_user_key_best", UserDefault::digestOf("user_key_score", "77"));
    EXPECT_EQ(UserDefault::getIntCfgByKey("user_key_best", 0), 0);
}

} // namespace
