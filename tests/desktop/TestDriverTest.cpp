/*
 * Tests the command interpreter without a game, by giving it a fake target and a string stream. A
 * command shows itself in two places, the calls made on the target and the text printed, and the
 * tests compare both. Tables cover accepted commands, refused commands and whole scripts, with a
 * fresh target, stream and driver for each row so that no row depends on another.
 */
#include "desktop/TestDriver.h"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace desktop {
namespace {

// Records every call as one line of text, so a table can say what a command must do.
class RecordingTarget : public DriverTarget {
public:
    // Holds the commands that act on the target. The queries for the scene, the state and the
    // settings add nothing here, so their rows expect an empty list and show their effect only in
    // the output.
    std::vector<std::string> calls;
    // Set by the host call "quitGame" and reported through hasEnded, which lets a script end
    // without a quit command.
    bool ended = false;
    // Where building a record logs, as the game's settings reads do.
    std::ostream* log = nullptr;

    bool hasEnded() const override { return ended; }
    void runFrames(long count) override { calls.push_back("frames " + std::to_string(count)); }
    void setRealTime(bool on) override { calls.emplace_back(on ? "realtime on" : "realtime off"); }
    void touch(TouchPhase phase, float x, float y) override {
        // Indexed by the numeric value of the phase, so the order must follow TouchPhase.
        static const char* const names[] = {"down", "move", "up"};
        // A stream prints 10 as "10" and 20.5 as "20.5", which keeps the expected strings short;
        // std::to_string would give "10.000000".
        std::ostringstream line;
        line << names[static_cast<int>(phase)] << " " << x << " " << y;
        calls.push_back(line.str());
    }
    void backKey() override { calls.emplace_back("back"); }
    void enterBackground() override { calls.emplace_back("background"); }
    void enterForeground() override { calls.emplace_back("foreground"); }
    void typeText(const std::string& text) override { calls.push_back("type [" + text + "]"); }
    void keyReturn() override { calls.emplace_back("return"); }
    bool screenshot(const std::string& file, std::string&) override {
        calls.push_back("screenshot " + file);
        return true;
    }
    std::string dumpScene() override { return "{\"class\":\"Scene\"}"; }
    bool hostCall(const std::string& name, std::optional<int> argument, std::string& error) override {
        // The one name this target refuses. It returns before recording, so a refused call leaves
        // the list empty as the error test demands.
        if (name == "nothing") {
            error = "unknown host entry: nothing";
            return false;
        }
        calls.push_back("host " + name + (argument ? " " + std::to_string(*argument) : ""));
        ended = ended || name == "quitGame";
        return true;
    }
    void setHostReply(const std::string& name, const std::string& text) override {
        calls.push_back("reply " + name + " [" + text + "]");
    }
    bool setStateField(const std::string& field, const std::string& value, std::string&) override {
        calls.push_back("set " + field + " [" + value + "]");
        return true;
    }
    bool storeValue(const std::string& key, const std::string& value, std::string&) override {
        calls.push_back("store " + key + " [" + value + "]");
        return true;
    }
    std::string stateJson() override { return "{}"; }
    std::string settingsJson() override {
        if (log != nullptr) *log << "LOG settings: read a" << std::endl;
        return "{\"a\":\"1\"}";
    }
};

TEST(TestDriver, CommandsReachTheTarget) {
    struct Case {
        const char* line;
        std::vector<std::string> calls;
        const char* output;
    };
    // Rows with free text show that everything after the first argument stays together, inner
    // spaces included: "set strEnemyName Two Words" passes one value, "Two Words". A tap becomes
    // down, one frame and up, so the target gets a frame in which to see the press.
    const Case cases[] = {
        {"wait 3", {"frames 3"}, ""},
        {"  wait 0  ", {"frames 0"}, ""},
        {"realtime on", {"realtime on"}, ""},
        {"realtime off", {"realtime off"}, ""},
        {"down 10 20.5", {"down 10 20.5"}, ""},
        {"move -1 2", {"move -1 2"}, ""},
        {"up 1080 1920", {"up 1080 1920"}, ""},
        {"tap 540 300", {"down 540 300", "frames 1", "up 540 300"}, ""},
        {"back", {"back"}, ""},
        {"background", {"background"}, ""},
        {"foreground", {"foreground"}, ""},
        {"host goLeiDaV 1", {"host goLeiDaV 1"}, ""},
        {"host backPressed", {"host backPressed"}, ""},
        {"host-reply getEnemyInfos a/b/c d", {"reply getEnemyInfos [a/b/c d]"}, ""},
        {"set strEnemyName Two Words", {"set strEnemyName [Two Words]"}, ""},
        {"store user_coin 100", {"store user_coin [100]"}, ""},
        {"type hello world", {"type [hello world]"}, ""},
        {"key-return", {"return"}, ""},
        {"screenshot /tmp/a b.png", {"screenshot /tmp/a b.png"}, ""},
        {"dump", {}, "DUMP {\"class\":\"Scene\"}\n"},
        {"state", {}, "STATE {}\n"},
        {"settings", {}, "SETTINGS {\"a\":\"1\"}\n"},
        {"mark server stop 2", {}, "MARK server stop 2\n"},
        {"", {}, ""},
        {"# a comment", {}, ""},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        std::ostringstream out;
        TestDriver driver(target, out);
        EXPECT_EQ(driver.execute(c.line), TestDriver::Result::Continue) << c.line;
        EXPECT_EQ(target.calls, c.calls) << c.line;
        EXPECT_EQ(out.str(), c.output) << c.line;
    }
}

TEST(TestDriver, BadCommandsAreErrorsThatTouchNothing) {
    // Covers missing, surplus and malformed arguments. A count may not be negative, so "wait -1"
    // fails although "move -1 2" is valid for coordinates. The last line is well formed and is
    // refused by the target itself.
    const char* const lines[] = {
        "jump",
        "wait",
        "wait -1",
        "wait 2x",
        "wait 1 2",
        "realtime",
        "realtime 1",
        "realtime on off",
        "down 1",
        "down x 2",
        "tap 1 2 3",
        "back now",
        "host",
        "host goLeiDaV one",
        "host goLeiDaV 1 2",
        "set strEnemyName",
        "store key",
        "screenshot",
        "mark",
        "dump all",
        "host nothing",
    };
    for (const char* line : lines) {
        RecordingTarget target;
        std::ostringstream out;
        TestDriver driver(target, out);
        EXPECT_EQ(driver.execute(line), TestDriver::Result::Error) << line;
        EXPECT_TRUE(target.calls.empty()) << line;
        // Searching backwards from position 0 can match only at the start, so this demands that
        // the output begins with "ERROR ".
        EXPECT_EQ(out.str().rfind("ERROR ", 0), 0u) << line << ": " << out.str();
    }
}

TEST(TestDriver, LogLinesWrittenWhileARecordIsBuiltNeverSplitIt) {
    RecordingTarget target;
    std::ostringstream out;
    // The target logs into the very stream the driver prints to. The driver must therefore fetch
    // the whole JSON before it writes "SETTINGS "; otherwise the log line would land in the middle
    // of the record.
    target.log = &out;
    EXPECT_EQ(TestDriver(target, out).execute("settings"), TestDriver::Result::Continue);
    EXPECT_EQ(out.str(), "LOG settings: read a\nSETTINGS {\"a\":\"1\"}\n");
}

// A quit of the game itself ends the script too.
TEST(TestDriver, ScriptStopsAtQuitOrAtTheFirstError) {
    struct Case {
        const char* script;
        int status;
        std::size_t calls;
    };
    // The call count shows where a script stopped. "wait 1, bogus, wait 5" records only the first
    // wait and returns 1, while "host quitGame" is itself recorded, giving 2 calls and status 0.
    // The row with \r\n endings requires the carriage return to be dropped before a command is
    // parsed.
    const Case cases[] = {
        {"wait 1\n\n# note\nback\n", 0, 2}, {"wait 1\nquit\nwait 5\n", 0, 1},
        {"wait 1\nbogus\nwait 5\n", 1, 1},  {"wait 1\nhost quitGame\nwait 5\ndump\n", 0, 2},
        {"wait 1\r\nback\r\n", 0, 2},       {"", 0, 0},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        std::ostringstream out;
        std::istringstream in(c.script);
        EXPECT_EQ(TestDriver(target, out).run(in), c.status) << c.script;
        EXPECT_EQ(target.calls.size(), c.calls) << c.script;
    }
}

} // namespace
} // namespace desktop
