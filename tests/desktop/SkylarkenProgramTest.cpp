// Runs the desktop program itself, headless, the way scenario scripts and CI do.
#include "tests/support/ProgramRun.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using testsupport::ProgramRun;

// Feeds scripts to the program through standard input, which it reads when the flags include
// "--script -". All runs within one test share the data directory, while the folder around it is
// removed after the test.
class SkylarkenProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skylarken-program-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The program with the given flags (headless, private data directory), standard input from script.
    ProgramRun run(const std::string& flags, const std::string& script = "") {
        const fs::path input = dir_ / "script.txt";
        // Opening the file truncates it, so each run in a test gets just its own script. With the
        // default empty script, standard input is an empty file and the program cannot wait on a
        // terminal.
        std::ofstream(input) << script;
        const std::string command = std::string(SKYLARKEN_PROGRAM) + " --headless --data-dir " +
                                    (dir_ / "data").string() + " " + flags + " < " + input.string() + " 2>&1";
        return testsupport::runCommand(command);
    }

    // The JSON after "PREFIX " on the first line that starts with it.
    static nlohmann::json lineJson(const std::string& output, const std::string& prefix, int which = 0) {
        std::size_t at = 0;
        // Counts only matches at the start of a line. A match in the middle of a line also passes
        // through the loop's ++seen, so --seen cancels that step before the search moves on. With
        // which = 1 the first true record is passed over and the second one ends the loop.
        for (int seen = 0;; ++seen) {
            at = output.find(prefix + " ", at);
            // Converts to a JSON null, so a missing record fails the callers' is_object check
            // instead of throwing.
            if (at == std::string::npos) return nullptr;
            if (at != 0 && output[at - 1] != '\n') {
                ++at;
                --seen;
                continue;
            }
            if (seen == which) break;
            ++at;
        }
        const std::size_t start = at + prefix.size() + 1;
        // Exceptions are off, so malformed text gives a discarded value that is not an object
        // either. When the last line has no newline, find returns npos and substr simply runs to
        // the end of the output.
        return nlohmann::json::parse(output.substr(start, output.find('\n', start) - start), nullptr, false);
    }

    // Searches depth first, a node before its children, and returns the first match or null. The
    // pointer leads into the caller's tree, so that tree must outlive it. Each visited node needs
    // a "children" member, because operator[] on a const object must not be given an absent key.
    static const nlohmann::json* findTag(const nlohmann::json& node, int tag) {
        if (node.value("tag", -99) == tag) return &node;
        for (const nlohmann::json& child : node["children"]) {
            if (const nlohmann::json* found = findTag(child, tag)) return found;
        }
        return nullptr;
    }

    fs::path dir_;
};

TEST_F(SkylarkenProgramTest, DumpShowsTheSceneTreeWithTheContractFields) {
    const ProgramRun result = run("--script -", "wait 1\ndump\n");
    ASSERT_EQ(result.status, 0) << result.output;
    const nlohmann::json scene = lineJson(result.output, "DUMP");
    ASSERT_TRUE(scene.is_object()) << result.output;
    EXPECT_EQ(scene["class"], "DemoScene");
    for (const char* field : {"class", "tag", "z", "x", "y", "box", "visible", "opacity", "children"}) {
        EXPECT_TRUE(scene.contains(field)) << field;
    }
    // The tinted sprite: 100 x 50, scaled 2, turned 90 degrees at (300, 1200).
    const nlohmann::json* tinted = findTag(scene, 10);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ((*tinted)["class"], "Sprite");
    EXPECT_EQ((*tinted)["frame"], "demo_white.png");
    EXPECT_EQ((*tinted)["x"], 300);
    EXPECT_EQ((*tinted)["y"], 1200);
    // The box reads least x, least y, greatest x, greatest y. Scaling makes the sprite 200 x 100
    // and the quarter turn swaps the sides to 100 x 200; centred on (300, 1200) that spans 250 to
    // 350 and 1100 to 1300.
    EXPECT_EQ((*tinted)["box"], nlohmann::json({250, 1100, 350, 1300}));
    // A child of a turned, scaled parent reports its world position.
    const nlohmann::json* child = findTag(scene, 13);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ((*child)["x"], 540);
    EXPECT_EQ((*child)["y"], 600);
    const nlohmann::json* half = findTag(scene, 11);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ((*half)["opacity"], 128);
}

TEST_F(SkylarkenProgramTest, TapOnTheButtonTogglesItAndMissesDoNot) {
    const ProgramRun result = run("--script -",
                                  "wait 1\n"
                                  "tap 540 300\n" // on the button
                                  "dump\n"
                                  "tap 100 1000\n" // beside it
                                  "dump\n"
                                  "down 600 320\nwait 2\nmove 610 330\nup 610 330\n" // a press in two steps
                                  "dump\n");
    ASSERT_EQ(result.status, 0) << result.output;
    // One entry per dump. The first tap switches the button on, the tap beside it changes nothing,
    // and the last press switches it off although the finger moved by 10 units each way between
    // down and up.
    const char* const expected[] = {"demo_button_on.png", "demo_button_on.png", "demo_button_off.png"};
    for (int i = 0; i < 3; ++i) {
        const nlohmann::json scene = lineJson(result.output, "DUMP", i);
        ASSERT_TRUE(scene.is_object()) << i << result.output;
        const nlohmann::json* button = findTag(scene, 17);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ((*button)["frame"], expected[i]) << "dump " << i;
    }
}

TEST_F(SkylarkenProgramTest, GameCommandsExistWithoutAGame) {
    const ProgramRun result = run("--script -", "state\nsettings\nhost-reply getUDID abc\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(lineJson(result.output, "STATE"), nlohmann::json::object());
    EXPECT_EQ(lineJson(result.output, "SETTINGS"), nlohmann::json::object());
    // Unlike the queries above, which answer with empty objects, a call into a host entry has
    // nothing to act on here: it is an error and ends the script with status 1.
    const ProgramRun host = run("--script -", "host goLeiDaV 1\nwait 1\n");
    EXPECT_EQ(host.status, 1);
    EXPECT_NE(host.output.find("ERROR "), std::string::npos) << host.output;
}

TEST_F(SkylarkenProgramTest, ScreenshotsAndExitStatus) {
    const fs::path shot = dir_ / "out.png";
    const fs::path scripted = dir_ / "scripted.png";
    const fs::path alone = dir_ / "alone.png";
    struct Case {
        std::string flags;
        std::string script;
        int status;
        fs::path file; // must exist afterwards when not empty
    };
    // Status 1 stands for a run that failed, such as a bad command or an absent script, and status
    // 2 for flags that were refused. The "bogus" line after quit must not spoil its run, since a
    // script is not read past quit.
    const Case cases[] = {
        {"--frames 5 --screenshot " + shot.string(), "", 0, shot},
        {"--screenshot " + alone.string(), "", 0, alone},
        {"--help", "", 0, {}},
        {"--render-scale 0.5 --script -", "wait 2\nscreenshot " + scripted.string() + "\nquit\nbogus\n", 0,
         scripted},
        {"--script -", "wait 1\nbogus command\n", 1, {}},
        {"--frames", "", 2, {}},
        {"--render-scale 0", "", 2, {}},
        {"--no-such-flag", "", 2, {}},
        {"--autoplay-mode sideways", "", 2, {}},
        {"--autoplay --autoplay-mode revenge --frames 3", "", 0, {}},
        {"--script " + (dir_ / "absent.txt").string(), "", 1, {}},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.flags, c.script);
        EXPECT_EQ(result.status, c.status) << c.flags << "\n" << result.output;
        // Runs that end with status 1 are left out, so nothing is demanded of their output about
        // the usage text.
        if (c.status != 1) {
            // --help and a bad flag show the usage.
            EXPECT_EQ(result.output.find("usage: skylarken") != std::string::npos,
                      c.flags.rfind("--help", 0) == 0 || c.status == 2)
                << c.flags;
        }
        if (!c.file.empty()) {
            EXPECT_TRUE(fs::exists(c.file)) << c.flags;
        }
    }
    // Half scale renders half the design size.
    std::ifstream png(scripted, std::ios::binary);
    // A PNG opens with an 8-byte signature, then a 4-byte length and the 4-byte name IHDR, so
    // width and height sit at bytes 16 and 20, high byte first. A width of 540 is stored as 0, 0,
    // 2, 28, as 2 * 256 + 28 = 540. The zero fill makes a short read fail the checks below.
    std::array<unsigned char, 24> header{};
    png.read(reinterpret_cast<char*>(header.data()), header.size());
    const unsigned width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
    const unsigned height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
    EXPECT_EQ(width, 540u);
    EXPECT_EQ(height, 960u);
}

// Each frame run gets its line, its span within the run's and after the one before; a file that cannot be
// written fails the run.
TEST_F(SkylarkenProgramTest, FrameTimesGiveEachFrameItsSpan) {
    const fs::path times = dir_ / "times.txt";
    const auto launched = std::chrono::steady_clock::now().time_since_epoch();
    const ProgramRun result = run("--frames 5 --frame-times " + times.string());
    const auto finished = std::chrono::steady_clock::now().time_since_epoch();
    ASSERT_EQ(result.status, 0) << result.output;
    std::ifstream in(times);
    long long began = 0;
    long long ended = 0;
    // The launch time is the lower bound for the first frame. Comparing it with numbers from
    // another process works only while the program writes nanoseconds of the same steady clock.
    long long previous = std::chrono::duration_cast<std::chrono::nanoseconds>(launched).count();
    int frames = 0;
    // Reading stops at the end of the file or at the first thing that is not a number, so a
    // malformed line shows up as too few frames.
    while (in >> began >> ended) {
        EXPECT_LE(previous, began) << frames;
        EXPECT_LE(began, ended) << frames;
        previous = ended;
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_LE(previous, std::chrono::duration_cast<std::chrono::nanoseconds>(finished).count());

    // The folder "absent" is not created, so the file cannot be opened for writing.
    const ProgramRun unwritable = run("--frames 1 --frame-times " + (dir_ / "absent" / "times.txt").string());
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find("cannot write the frame times"), std::string::npos) << unwritable.output;
}

} // namespace
