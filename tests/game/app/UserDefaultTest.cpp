#include "game/app/UserDefault.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "tests/support/StoreFolder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using game::UserDefault;

// Each test process keeps its store in a fresh directory, and each test starts from an empty store.
class UserDefaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::StoreFolder::create("/tmp/skylarken-userdefault"); }
    static void TearDownTestSuite() { testsupport::StoreFolder::remove(); }
    static std::string& directory() { return testsupport::StoreFolder::path(); }

    void SetUp() override { testsupport::StoreFolder::empty(); }

    static engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }

    engine::AutoreleasePool pool;
};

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

    // Flushed at once: a store loaded afresh from the file holds both entries.
    engine::SettingsStore reloaded(store().filePath());
    EXPECT_EQ(reloaded.getStringForKey("userdata_biaonum"), "120");
    EXPECT_EQ(reloaded.getStringForKey("Ruvelank_digest_userdata_biaonum"), digest);
}

// The digest must be the plain SHA-1 of key, value and suffix bytes, as another implementation computes it.
TEST_F(UserDefaultTest, DigestMatchesTheSha1sumCommand) {
    const std::string key = "key_name";
    const std::string value = "Lärche 云雀";
    UserDefault::saveDataByKeyValue(key.c_str(), value.c_str());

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
    EXPECT_EQ(store().getStringForKey("Ruvelank_digest_key_name"), std::string(line.data(), 40));
}

struct Damage {
    const char* what;
    void (*apply)(engine::SettingsStore&);
};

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
             for (char& c : d)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             s.setStringForKey("Ruvelank_digest_userdata_biaonum", d);
         }},
        {"value emptied", [](engine::SettingsStore& s) { s.setStringForKey("userdata_biaonum", ""); }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        UserDefault::saveIntCf("userdata_biaonum", 120);
        c.apply(store());
        EXPECT_EQ(UserDefault::getDataByKey("userdata_biaonum"), nullptr);
        EXPECT_EQ(UserDefault::getIntCfgByKey("userdata_biaonum", 0), 0);
        EXPECT_EQ(UserDefault::getIntCfgByKey("userdata_biaonum", 7), 7);
        EXPECT_EQ(UserDefault::getStrCfgByKey("userdata_biaonum"), "");
        // The bad entries stay until the key is written again.
        EXPECT_TRUE(store().get("userdata_biaonum").has_value());
    }
}

struct Typed {
    const char* stored;
    bool asBool; // read with default true
    int asInt;   // read with default -1
};

TEST_F(UserDefaultTest, TypedGettersReadStoredTexts) {
    const Typed cases[] = {
        {"0", false, 0},         {"1", true, 1},      {"false", false, 0}, {"true", true, 0},
        {"-1", true, -1},        {"12abc", true, 12}, {"abc", true, 0},    {"2147483647", true, 2147483647},
        {"http://x/r", true, 0},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.stored);
        UserDefault::saveDataByKeyValue("key_tijiao", c.stored);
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

TEST_F(UserDefaultTest, TheKeyIsPartOfTheDigest) {
    UserDefault::saveIntCf("user_key_score", 5);
    UserDefault::saveIntCf("user_key_best", 5);
    EXPECT_NE(store().getStringForKey("Ruvelank_digest_user_key_score"),
              store().getStringForKey("Ruvelank_digest_user_key_best"));
    // Nor can a value with its digest be moved to another key.
    store().setStringForKey("user_key_best", "77");
    store().setStringForKey("Ruvelank_digest_user_key_best", UserDefault::digestOf("user_key_score", "77"));
    EXPECT_EQ(UserDefault::getIntCfgByKey("user_key_best", 0), 0);
}

} // namespace
