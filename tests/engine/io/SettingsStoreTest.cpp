#include "engine/io/SettingsStore.h"

#include "engine/base/Log.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("settings-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "settings.txt").string();
        previousSink_ = engine::Log::setSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::setSink(previousSink_);
        fs::remove_all(dir_);
    }
    void writeFile(const std::string& bytes) {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;
    }

    fs::path dir_;
    std::string file_;
    std::vector<std::string> log_;
    engine::Log::Sink previousSink_;
};

TEST_F(SettingsStoreTest, AwkwardKeysAndValuesSurviveAFlush) {
    const std::pair<std::string, std::string> entries[] = {
        {"userdata_biaonum", "120"},
        {"Ruvelank_digest_userdata_biaonum", "0a1b2c3d4e5f60718293a4b5c6d7e8f901234567"},
        {"key_name", "\xE5\x90\x8D\xE5\x89\x8D \xF0\x9F\x90\xA6"},
        {"tab\tkey", "line\nbreak\r\nand\\backslash\\n"},
        {"key_tijiao", "http://127.0.0.1:8080/quillnest/enemy.php?id=a&game=b&level=1"},
        {"empty", ""},
        {"", "empty key"},
        {"END 3", "SKYLARKEN-SETTINGS 1"},
        {std::string("nul\0byte", 8), std::string("\x01\x7F\xFF", 3)},
    };
    {
        SettingsStore store(file_);
        for (const auto& [key, value] : entries)
            store.setStringForKey(key, value);
        ASSERT_TRUE(store.flush());
    }
    SettingsStore reloaded(file_);
    EXPECT_EQ(reloaded.entries().size(), std::size(entries));
    for (const auto& [key, value] : entries)
        EXPECT_EQ(reloaded.get(key), value) << key;
    EXPECT_EQ(reloaded.get("never written"), std::nullopt);
    EXPECT_EQ(reloaded.getStringForKey("never written", "dflt"), "dflt");
    EXPECT_TRUE(log_.empty());
}

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStoreAndRemoveIsDurable) {
    SettingsStore store(file_);
    EXPECT_TRUE(store.entries().empty());
    store.setStringForKey("a", "1");
    store.setStringForKey("b", "2");
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(store.remove("a"));
    EXPECT_FALSE(store.remove("a"));
    ASSERT_TRUE(store.flush());
    SettingsStore reloaded(file_);
    EXPECT_EQ(reloaded.get("a"), std::nullopt);
    EXPECT_EQ(reloaded.get("b"), "2");
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
}

TEST_F(SettingsStoreTest, FileEditedWithCrLfLineEndsStillReads) {
    writeFile("SKYLARKEN-SETTINGS 1\r\nuserdata_biaonum\t999\r\nEND 1\r\n");
    EXPECT_EQ(SettingsStore(file_).get("userdata_biaonum"), "999");
}

TEST_F(SettingsStoreTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    std::string good;
    {
        SettingsStore store(file_);
        store.setStringForKey("key_hero_lv", "3");
        store.setStringForKey("key_name", "Ann\tB");
        ASSERT_TRUE(store.flush());
        good = readAll(file_);
    }
    std::vector<std::string> damaged = {
        "",
        "garbage \x01\x02\xFF",
        "SKYLARKEN-SETTINGS 1\nkey\tvalue\nEND 2\n",  // count does not match
        "SKYLARKEN-SETTINGS 1\nkey\tbad\\q\nEND 1\n", // unknown escape
        "SKYLARKEN-SETTINGS 1\nno separator\nEND 1\n",
        "SKYLARKEN-SETTINGS 1\nkey\tvalue\nEND 1\ntrailing\n",
        "SKYLARKEN-SETTINGS 2\nEND 0\n",
    };
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        damaged.push_back(good.substr(0, cut));

    for (const std::string& bytes : damaged) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeFile(bytes);
        SettingsStore store(file_);
        EXPECT_TRUE(store.entries().empty()) << bytes;
        EXPECT_FALSE(fs::exists(file_)) << bytes;
        EXPECT_EQ(readAll(file_ + ".bad"), bytes);
    }

    // A second bad file does not overwrite the first one kept aside.
    writeFile("more garbage");
    SettingsStore again(file_);
    EXPECT_EQ(readAll(file_ + ".bad.1"), "more garbage");
    EXPECT_EQ(readAll(file_ + ".bad"), damaged.back());
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find(".bad.1"), std::string::npos) << log_.back();
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAside) {
    fs::create_directories(file_); // a folder where the file should be
    SettingsStore store(file_);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(fs::is_directory(file_ + ".bad"));
    store.setStringForKey("a", "1");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(file_).get("a"), "1");
}

TEST_F(SettingsStoreTest, FlushIntoAMissingFolderFailsWithoutTouchingAnything) {
    fs::path blocked = dir_ / "file-not-folder";
    std::ofstream(blocked) << "x";
    SettingsStore store((blocked / "settings.txt").string());
    store.setStringForKey("a", "1");
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(readAll(blocked), "x");
    ASSERT_FALSE(log_.empty());
}

// A child process writes and flushes in a loop and is killed at random moments; after each kill the file
// must hold one whole generation: every key with the value of the same flush.
std::string valueOf(int key, long generation) {
    return "gen " + std::to_string(generation) + " key " + std::to_string(key) + " \xE6\x97\xA5\t\n\\" +
           std::string(static_cast<std::size_t>(100 + key * 7), static_cast<char>('a' + key % 26));
}

constexpr int kKeys = 60;

[[noreturn]] void writeForever(const std::string& file) {
    SettingsStore store(file);
    long generation = std::stol(store.getStringForKey("generation", "0"));
    for (;;) {
        ++generation;
        for (int key = 0; key < kKeys; ++key)
            store.setStringForKey("key" + std::to_string(key), valueOf(key, generation));
        store.setStringForKey("generation", std::to_string(generation));
        store.flush();
    }
}

TEST_F(SettingsStoreTest, KillingTheWriterLeavesTheOldOrTheNewFile) {
    {
        SettingsStore store(file_);
        for (int key = 0; key < kKeys; ++key)
            store.setStringForKey("key" + std::to_string(key), valueOf(key, 0));
        store.setStringForKey("generation", "0");
        ASSERT_TRUE(store.flush());
    }
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> delayUs(200, 15000);
    long last = 0;
    for (int round = 0; round < 25; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) writeForever(file_);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        SettingsStore store(file_);
        ASSERT_FALSE(fs::exists(file_ + ".bad")) << "torn file after round " << round;
        long generation = std::stol(store.getStringForKey("generation", "-1"));
        ASSERT_GE(generation, last);
        for (int key = 0; key < kKeys; ++key) {
            ASSERT_EQ(store.get("key" + std::to_string(key)), valueOf(key, generation)) << "round " << round;
        }
        last = generation;
    }
    EXPECT_GT(last, 0) << "the writer never completed a flush: the kills proved nothing";
}

} // namespace
