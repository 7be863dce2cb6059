/*
 * Runs DesktopConfig against a real configuration file: what load takes from it, what it falls
 * back to and what gets written back. The fixture gives a test a temporary directory of its own;
 * most tests then write a text, load it or store a token, and read the file or load it again to
 * see what was kept. The last test kills a child process while it writes and parses what is left.
 */
#include "desktop/DesktopConfig.h"

#include "engine/io/AtomicFile.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using desktop::DesktopConfig;

class DesktopConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/skylarken-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        // Just the name is set here. The file does not exist until a test writes it or load
        // creates it, so the first test below starts with no file at all.
        file = directory + "/config.json";
    }
    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }

    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next load. Binary mode here and in read keeps the bytes comparable.
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string read() {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string directory;
    std::string file;
};

TEST_F(DesktopConfigTest, DeviceIdIsGeneratedOnceAndKept) {
    DesktopConfig first = DesktopConfig::load(file);
    EXPECT_EQ(first.deviceId.size(), 16u);
    EXPECT_EQ(first.deviceId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(first.musicEnable, 1);
    DesktopConfig second = DesktopConfig::load(file);
    EXPECT_EQ(second.deviceId, first.deviceId);
}

TEST_F(DesktopConfigTest, ValuesComeFromTheFileAndOtherKeysSurviveTheDeviceId) {
    write(R"({"analytics_key": "0123456789abcdef01234567", "analytics_channel": "ci", "app_key": "k",
              "game_server": "http://127.0.0.1:9000", "music_enable": 0, "extra": 5})");
    DesktopConfig config = DesktopConfig::load(file);
    EXPECT_EQ(config.analyticsKey, "0123456789abcdef01234567");
    EXPECT_EQ(config.analyticsChannel, "ci");
    EXPECT_EQ(config.appKey, "k");
    EXPECT_EQ(config.gameServer, "http://127.0.0.1:9000");
    // The file does not name this server, so the value of a default-built object must show
    // through.
    EXPECT_EQ(config.filterServer, DesktopConfig().filterServer);
    EXPECT_EQ(config.musicEnable, 0);
    // The file came without a device id, so load has written one into it; a key that the
    // configuration does not know must survive that rewrite.
    EXPECT_NE(read().find("\"extra\": 5"), std::string::npos);
    EXPECT_EQ(DesktopConfig::load(file).deviceId, config.deviceId);
}

TEST_F(DesktopConfigTest, BrokenFileIsLeftAloneAndDefaultsApply) {
    const std::string broken = "{\"device_id\": \"abc\",";
    write(broken);
    DesktopConfig config = DesktopConfig::load(file);
    EXPECT_EQ(config.analyticsChannel, "desktop");
    EXPECT_EQ(config.deviceId.size(), 16u);
    // The generated id serves this run but is not stored: a text that does not parse stays as it
    // is, byte for byte.
    EXPECT_EQ(read(), broken);
}

TEST_F(DesktopConfigTest, WrongTypesAreIgnored) {
    // A wrong type costs just its own key: the two bad values give way to their defaults, while
    // the device id beside them is still taken.
    write(R"({"analytics_channel": 7, "music_enable": "0", "device_id": "kept-id"})");
    DesktopConfig config = DesktopConfig::load(file);
    EXPECT_EQ(config.analyticsChannel, "desktop");
    EXPECT_EQ(config.musicEnable, 1);
    EXPECT_EQ(config.deviceId, "kept-id");
}

TEST_F(DesktopConfigTest, HostTokensAreKeptPerDeviceBesideEveryOtherKey) {
    write(R"({"device_id": "dev-1", "game_server": "http://127.0.0.1:9000", "host_tokens": {"old": "t0"}})");
    EXPECT_TRUE(DesktopConfig::keepHostToken(file, "dev-1", "t1"));
    EXPECT_TRUE(DesktopConfig::keepHostToken(file, "dev-2", "t2"));
    DesktopConfig config = DesktopConfig::load(file);
    EXPECT_EQ(config.hostTokens, (std::map<std::string, std::string>{{"old", "t0"}, {"dev-1", "t1"}, {"dev-2", "t2"}}));
    EXPECT_EQ(config.gameServer, "http://127.0.0.1:9000");
    EXPECT_EQ(config.deviceId, "dev-1");

    // Valid JSON, but an array has no place for a key, so the token is refused and the file stays
    // untouched. Below, the root is an object and just host_tokens has the wrong type; there it is
    // replaced.
    const std::string broken = "[1, 2]";
    write(broken);
    EXPECT_FALSE(DesktopConfig::keepHostToken(file, "dev-1", "t1"));
    EXPECT_EQ(read(), broken);
    write(R"({"host_tokens": "not an object"})");
    EXPECT_TRUE(DesktopConfig::keepHostToken(file, "dev-1", "t1"));
    EXPECT_EQ(DesktopConfig::load(file).hostTokens.at("dev-1"), "t1");
}

TEST_F(DesktopConfigTest, EmptyFileGetsADeviceIdThatIsKept) {
    write("");
    DesktopConfig first = DesktopConfig::load(file);
    EXPECT_EQ(first.deviceId.size(), 16u);
    EXPECT_EQ(DesktopConfig::load(file).deviceId, first.deviceId);
}

// A child writes the device id into the file again and again (the file handed back without it in
// between) and is killed at random moments once it has written it at least once: the file must always be
// a whole configuration.
TEST_F(DesktopConfigTest, KillingTheWriteLeavesAWholeFile) {
    const std::string padding(512 * 1024, 'p'); // a write long enough for kills to land inside it
    const std::string withoutId =
        nlohmann::json{{"game_server", "http://127.0.0.1:9000"}, {"padding", padding}}.dump(2);
    // The fixed seed repeats the same delays from run to run, though where a kill lands still
    // depends on the scheduler.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    for (int round = 0; round < 30; ++round) {
        ASSERT_TRUE(engine::AtomicFile::write(file, withoutId).ok);
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no exit, so the child cannot run on into the checks below; the SIGKILL
            // ends it.
            for (bool first = true;; first = false) {
                DesktopConfig::load(file);
                if (first) (void)!::write(started[1], "s", 1);
                engine::AtomicFile::write(file, withoutId);
            }
        }
        char byte = 0;
        // Blocks until the child reports its first load done, so the delay of 0 to 20 ms counts
        // from there and not from the fork.
        ASSERT_EQ(::read(started[0], &byte, 1), 1);
        ::close(started[0]);
        ::close(started[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped, no write can be under way while the file is read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The false turns exceptions off: a torn text gives a discarded value, which is no object
        // and fails the next line.
        nlohmann::json object = nlohmann::json::parse(read(), nullptr, false);
        ASSERT_TRUE(object.is_object()) << "torn file after round " << round;
        EXPECT_EQ(object.value("game_server", ""), "http://127.0.0.1:9000");
    }
}

} // namespace
