// The game program as it ships: the pack beside it answers the game's reads.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ResourcePackProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skylarken-pack-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "script.txt") << "wait 2\nstate\nquit\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string run(const std::string& flags) {
        const std::string command = std::string(SKYLARKEN_GAME_PROGRAM) + " --headless --data-dir " +
                                    (dir_ / "data").string() + " --device-id pack-test " + flags +
                                    " --script " + (dir_ / "script.txt").string() + " 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return output;
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), n);
        ::pclose(pipe);
        return output;
    }

    fs::path dir_;
};

TEST_F(ResourcePackProgramTest, GameReadsFromThePackAndCopiesItOnce) {
    const fs::path shipped = fs::path(SKYLARKEN_GAME_PROGRAM).parent_path() / "RES_DATA";
    ASSERT_TRUE(fs::exists(shipped)) << "the build puts the pack beside the program";

    std::string output = run("");
    EXPECT_NE(output.find("LOG res : "), std::string::npos) << output;
    EXPECT_NE(output.find(" assets in the pack\n"), std::string::npos) << output;
    // The task table came out of the pack: the current task has a target.
    EXPECT_EQ(output.find("\"iTaskTotal\":0"), std::string::npos) << output;
    const fs::path copy = dir_ / "data" / "RES_DATA";
    ASSERT_EQ(fs::file_size(copy), fs::file_size(shipped));

    struct stat before {};
    ASSERT_EQ(::stat(copy.c_str(), &before), 0);
    run("");
    struct stat after {};
    ASSERT_EQ(::stat(copy.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(ResourcePackProgramTest, ArtGivenWithAssetsIsNotShadowedByThePack) {
    std::string output = run(std::string("--assets ") + SKYLARKEN_SOURCE_DIR + "/assets");
    EXPECT_EQ(output.find("assets in the pack"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir_ / "data" / "RES_DATA"));
}

} // namespace
