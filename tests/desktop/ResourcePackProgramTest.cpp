// The game program as it ships: the pack beside it answers the game's reads.
#include "engine/data/Base64.h"
#include "tests/support/ProgramRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a private folder holding a short script, and runs the shipped program against
// it. The process id in the name keeps test processes running side by side apart. Tests within one
// process share that name, so TearDown has to remove the folder before the next SetUp.
class ResourcePackProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skylarken-pack-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before a program is started.
        std::ofstream(dir_ / "script.txt") << "wait 2\nstate\nquit\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Standard error is folded into the output, so the checks see messages from both streams. The
    // exit status is dropped here: callers of this helper can judge a run only by its text.
    std::string run(const std::string& flags) {
        const std::string command = std::string(SKYLARKEN_GAME_PROGRAM) + " --headless --data-dir " +
                                    (dir_ / "data").string() + " --device-id pack-test " + flags +
                                    " --script " + (dir_ / "script.txt").string() + " 2>&1";
        return testsupport::runCommand(command).output;
    }

    fs::path dir_;
};

TEST_F(ResourcePackProgramTest, GameReadsFromThePackAndCopiesItOnce) {
    const fs::path shipped = fs::path(SKYLARKEN_GAME_PROGRAM).parent_path() / "RES_DATA";
    ASSERT_TRUE(fs::exists(shipped)) << "the build puts the pack beside the program";

    // The data folder does not exist yet, so this run has to make the copy that the checks below
    // compare with the shipped pack.
    std::string output = run("");
    EXPECT_NE(output.find("LOG res : "), std::string::npos) << output;
    EXPECT_NE(output.find(" assets in the pack\n"), std::string::npos) << output;
    // The task table came out of the pack: the current task has a target.
    EXPECT_EQ(output.find("\"iTaskTotal\":0"), std::string::npos) << output;
    const fs::path copy = dir_ / "data" / "RES_DATA";
    ASSERT_EQ(fs::file_size(copy), fs::file_size(shipped));

    // The file's identity is noted between two runs on the same data folder. A copy replaced by a
    // new file would show another inode, and one rewritten in place another modification time,
    // even with equal contents.
    struct stat before {};
    ASSERT_EQ(::stat(copy.c_str(), &before), 0);
    run("");
    struct stat after {};
    ASSERT_EQ(::stat(copy.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(ResourcePackProgramTest, ArtGivenWithAssetsIsNotShadowedByThePack) {
    // The loose folder is named explicitly, so the run must neither announce the pack nor leave a
    // copy of it in the data folder.
    std::string output = run(std::string("--assets ") + SKYLARKEN_SOURCE_DIR + "/assets");
    EXPECT_EQ(output.find("assets in the pack"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir_ / "data" / "RES_DATA"));
}

// The program with a damaged pack beside it: a copy of the program (a hard link, so /proc/self/exe names
// the folder of the damaged pack) with its own RES_INFO and RES_DATA.
using testsupport::ProgramRun;

class DamagedPackProgramTest : public ResourcePackProgramTest {
protected:
    // Can be called once per test: create_hard_link throws when the link already exists. It also
    // throws when the built program and the temporary folder lie on different file systems, since
    // a hard link cannot cross them.
    ProgramRun runWithPack(const std::string& info, const std::string& data) {
        const fs::path bin = dir_ / "bin";
        fs::create_directories(bin);
        fs::create_hard_link(SKYLARKEN_GAME_PROGRAM, bin / "skylarken");
        std::ofstream(bin / "RES_INFO", std::ios::binary) << info;
        std::ofstream(bin / "RES_DATA", std::ios::binary) << data;
        const std::string command = (bin / "skylarken").string() + " --headless --data-dir " +
                                    (dir_ / "data").string() + " --device-id pack-test --script " +
                                    (dir_ / "script.txt").string() + " 2>&1";
        return testsupport::runCommand(command);
    }
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(DamagedPackProgramTest, GarbageIndexIsSaidOnceAndTheLooseAssetsPlay) {
    ProgramRun run = runWithPack("garbage, not an index", "x");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(count(run.output, "LOG res : the resource pack cannot be used whole: RES_INFO is not Base64; "
                                "the loose assets stand in for it\n"),
              1u)
        << run.output;
    EXPECT_EQ(count(run.output, "Get data from file("), 0u) << run.output;
    // The game runs on the loose assets: the current task came from the loose task table.
    EXPECT_EQ(run.output.find("\"iTaskTotal\":0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("STATE {"), std::string::npos) << run.output;
}

// In a build tree the loose assets of the source tree are there too; the pack's course table is read all
// the same, so the pack is what is played.
TEST_F(DamagedPackProgramTest, ThePacksCourseTableIsReadBeforeTheLooseOne) {
    const std::string table = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>1</key><string>0.3|0.2|1|0|-1|10|0|3</string>
<key>2</key><string>0.4|0.2|1|0|-1|10|0|3</string></dict></plist>)";
    // An index entry maps an asset's name to "offset+length" within RES_DATA. The table is the
    // whole of the data here, so its entry starts at 0 and is as long as the text.
    const std::string index = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Data/wallinfo.plist</key><string>0+)" +
                              std::to_string(table.size()) + "</string></dict></plist>";
    ProgramRun run = runWithPack(engine::Base64::encode(index), table);
    EXPECT_EQ(run.status, 0) << run.output;
    // The pack's table has two keys, which is why the count must be 2 and, below, no line for
    // index 3 may appear. A longer table read from the loose assets would break one of these
    // checks.
    EXPECT_EQ(count(run.output, "LOG ========= nor intdex 1   count 2\n"), 1u) << run.output;
    EXPECT_EQ(count(run.output, "nor intdex 3 "), 0u) << run.output;
}

TEST_F(DamagedPackProgramTest, AssetsFoundNowhereStopTheProgramWithAClearMessage) {
    // The entry claims 100 bytes from offset 0, but "cut short" is only 9 bytes long, so it lies
    // outside the data. Its name is one the loose assets do not have, so nothing can stand in and
    // the program ends with status 3 before the script prints a state.
    const std::string index = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Data/only-in-the-pack.plist</key><string>0+100</string></dict></plist>)";
    ProgramRun run = runWithPack(engine::Base64::encode(index), "cut short");
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("skylarken: the resource pack cannot be used (1 of 1 entries of RES_INFO lie "
                              "outside the 9 bytes of RES_DATA) and 1 of its assets are found nowhere else, "
                              "Data/only-in-the-pack.plist the first\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("STATE {"), std::string::npos) << run.output;
}

} // namespace
