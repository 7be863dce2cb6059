#include "desktop/DesktopConfig.h"

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A damaged file keeps one device id standing in for its own until it is whole again, which takes it over.
TEST_F(DesktopConfigTest, ADamagedFileKeepsOneStandInIdUntilItIsWholeAgain) {
    const std::string standIn = DesktopConfig::standInIdFile(file);
    EXPECT_EQ(standIn, file + ".device_id");
    write("{\"device_id\": \"abc\",");
    const std::string id = DesktopConfig::load(file).deviceId;
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(DesktopConfig::load(file).deviceId, id);
    EXPECT_EQ(DesktopConfig::load(file).deviceId, id);
    EXPECT_EQ(read(), "{\"device_id\": \"abc\",");

    write(R"({"game_server": "http://127.0.0.1:9000"})"); // repaired without an id of its own
    EXPECT_EQ(DesktopConfig::load(file).deviceId, id);
    EXPECT_FALSE(std::filesystem::exists(standIn));
    EXPECT_EQ(nlohmann::json::parse(read()).at("device_id"), id);

    write("[]");
    const std::string second = DesktopConfig::load(file).deviceId;
    write(R"({"device_id": "repaired-id"})"); // repaired with its own
    EXPECT_EQ(DesktopConfig::load(file).deviceId, "repaired-id");
    EXPECT_FALSE(std::filesystem::exists(standIn));
    EXPECT_NE(second, "repaired-id");
}

// What a killed write left beside the file is removed at the next start; the file itself is read as it is.
TEST_F(DesktopConfigTest, ATemporaryFileLeftByAKilledWriteIsRemoved) {
    write(R"({"device_id": "dev-1"})");
    std::ofstream(engine::AtomicFile::temporaryOf(file)) << R"({"device_id": "half-writ)";
    EXPECT_EQ(DesktopConfig::load(file).deviceId, "dev-1");
    EXPECT_FALSE(std::filesystem::exists(engine::AtomicFile::temporaryOf(file)));
}

// Loads file in a child process as a user the permission bits refuse: this one, or "nobody" when the tests
// run as root (whom no mode bit stops). The child's device id and log lines come back, one a line.
std::vector<std::string> loadAsAnotherUser(const std::string& file) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        std::string out;
        engine::Log::setSink([&out](std::string_view line) { out += std::string(line) + "\n"; });
        const std::string id = DesktopConfig::load(file).deviceId;
        out = id + "\n" + out;
        ssize_t written = ::write(pipeEnds[1], out.data(), out.size());
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A file that exists but cannot be read keeps the device id and host token it holds: it is never replaced.
TEST_F(DesktopConfigTest, AnUnreadableFileIsNeverReplaced) {
    const std::string kept = R"({"device_id": "dev-1", "host_tokens": {"dev-1": "secret"}})";
    write(kept);
    ::chmod(file.c_str(), 0);
    ::chmod(directory.c_str(), 0777); // the other user may write beside it, as the program's own user can
    const std::vector<std::string> lines = loadAsAnotherUser(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 16u) << "a device id for this run";
    EXPECT_EQ(lines[1], "configuration " + file +
                            " cannot be read (Permission denied): defaults and a device id "
                            "for this run only, file left as it is");
    EXPECT_EQ(read(), kept);
    EXPECT_FALSE(std::filesystem::exists(DesktopConfig::standInIdFile(file)));

    // Something else in its place is not a configuration either, and stays.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_EQ(DesktopConfig::load(file).deviceId.size(), 16u);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_FALSE(std::filesystem::exists(DesktopConfig::standInIdFile(file)));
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
    EXPECT_EQ(config.hostTokens,
              (std::map<std::string, std::string>{{"old", "t0"}, {"dev-1", "t1"}, {"dev-2", "t2"}}));
    EXPECT_EQ(config.gameServer, "http://127.0.0.1:9000");
    EXPECT_EQ(config.deviceId, "dev-1");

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
    const std::string padding(std::size_t{512} * 1024,
                              'p'); // a write long enough for kills to land inside it
    const std::string withoutId =
        nlohmann::json{{"game_server", "http://127.0.0.1:9000"}, {"padding", padding}}.dump(2);
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    for (int round = 0; round < 30; ++round) {
        ASSERT_TRUE(engine::AtomicFile::write(file, withoutId).ok);
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (bool first = true;; first = false) {
                DesktopConfig::load(file);
                if (first) (void)!::write(started[1], "s", 1);
                engine::AtomicFile::write(file, withoutId);
            }
        }
        char byte = 0;
        ASSERT_EQ(::read(started[0], &byte, 1), 1);
        ::close(started[0]);
        ::close(started[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        nlohmann::json object = nlohmann::json::parse(read(), nullptr, false);
        ASSERT_TRUE(object.is_object()) << "torn file after round " << round;
        EXPECT_EQ(object.value("game_server", ""), "http://127.0.0.1:9000");
    }
}

} // namespace
