// A few cells of the fault table again through the desktop program itself, headless, against the
// reference server behind the fault proxy: what the player would meet, on the program's own frame loop,
// HTTP client and settings file.

#include "ServerProcess.h"
#include "engine/io/HttpClient.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/ProgramRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Fault = testsupport::FaultProxy::Fault;

// What one run printed, one entry per line.
class Output {
public:
    explicit Output(const std::string& text) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines_.push_back(line);
    }
    bool has(const std::string& line) const {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    int starting(const std::string& start) const {
        return static_cast<int>(std::count_if(
            lines_.begin(), lines_.end(), [&start](const std::string& l) { return l.rfind(start, 0) == 0; }));
    }
    // The last line starting with start ("" when none).
    std::string last(const std::string& start) const {
        for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
            if (it->rfind(start, 0) == 0) return *it;
        return "";
    }

private:
    std::vector<std::string> lines_;
};

struct ProgramCell {
    const char* name;
    const char* path;
    Fault fault;
    const char* script;
    void (*check)(const Output& out, std::size_t spoilt);
};

void PrintTo(const ProgramCell& cell, std::ostream* out) {
    *out << cell.name << ": " << testsupport::FaultProxy::name(cell.fault) << " on " << cell.path;
}

bool holds(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// Every run starts on the menu with the tutorial seen and a name of its own.
constexpr const char* kSetUp = "wait 10\nstore tag_need_help 0\nstore key_name Larken\nstore key_hero_lv 3\n";

const ProgramCell kCells[] = {
    // The lookup fails: one toast, the waiting state ended, and the menu's back key quits.
    {"DuelLookupServerError", "/quillnest/getpkinfo.php", Fault::ServerError,
     "tap 344 1071\nwait 80\nstate\nback\nwait 5\n",
     [](const Output& out, std::size_t spoilt) {
         EXPECT_EQ(spoilt, 1u);
         EXPECT_TRUE(out.has("LOG =========>response fail"));
         EXPECT_EQ(out.starting("HOST doReactiveToast "), 1);
         EXPECT_TRUE(holds(out.last("STATE "), "\"bInInitInfo\":false"));
         EXPECT_TRUE(holds(out.last("STATE "), "\"bInPVP\":false"));
         EXPECT_TRUE(out.has("HOST toQuitGame"));
     }},
    // The filter answers no JSON: the old name stays, without a toast; the back key closes the profile.
    {"NameFilterGarbage", "/service/filtername.php", Fault::Garbage,
     "tap 116 474\nwait 40\ntap 540 523\nwait 20\ntype Fresh\nkey-return\ntap 540 523\nwait 60\nsettings\n"
     "back\nwait 5\nstate\n",
     [](const Output& out, std::size_t spoilt) {
         EXPECT_EQ(spoilt, 1u);
         EXPECT_TRUE(out.has("LOG ----response suc"));
         EXPECT_EQ(out.starting("HOST doReactiveToast"), 0);
         EXPECT_TRUE(holds(out.last("SETTINGS "), "\"key_name\":\"Larken\"")) << out.last("SETTINGS ");
         EXPECT_TRUE(holds(out.last("STATE "), "\"bInInfo\":false"));
     }},
    // A badge reply beyond the client's own size limit is dropped, and the badge with it.
    {"MessageBadgeHuge", "/quillnest/notify.php", Fault::Huge, "wait 30\ndump\n",
     [](const Output& out, std::size_t spoilt) {
         EXPECT_EQ(spoilt, 1u);
         EXPECT_TRUE(out.has("LOG error buffer: reply body larger than " +
                             std::to_string(engine::HttpClient::kDefaultMaxBodySize) + " bytes"));
         EXPECT_EQ(out.starting("LOG =======战斗提醒标签"), 0) << "no badge value was read";
         EXPECT_EQ(out.starting("LOG =======竞赛提醒标签"), 1) << "the other poll was answered";
     }},
    // The radar's first poll is refused: the warning comes up and no second poll follows.
    {"RacePollRefuse", "/quillnest/worldrace/getpkinfo.php", Fault::Refuse,
     "host goLeiDaV 1\nwait 200\ndump\n",
     [](const Output& out, std::size_t spoilt) {
         EXPECT_EQ(spoilt, 1u);
         EXPECT_TRUE(holds(out.last("DUMP "), "\"class\":\"RaceWarnLayer\""));
     }},
};

class FaultProgramTest : public ::testing::TestWithParam<ProgramCell> {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skylarken-fault-program-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        fs::create_directories(dir_ / "server");
        server_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--data-dir", (dir_ / "server").string()},
            (dir_ / "server.log").string());
        ASSERT_GT(server_->port(), 0) << server_->firstLine();
        proxy_ =
            std::make_unique<testsupport::FaultProxy>("http://127.0.0.1:" + std::to_string(server_->port()));
        // The program keeps the client's own limit.
        proxy_->setHugeBytes(engine::HttpClient::kDefaultMaxBodySize);
        std::ofstream(dir_ / "data" / "config.json") << "{\"game_server\":\"" << proxy_->base()
                                                     << "\",\"filter_server\":\"" << proxy_->base() << "\"}";
    }
    void TearDown() override {
        proxy_.reset();
        if (server_) {
            EXPECT_EQ(server_->stop(SIGTERM), 0);
        }
        fs::remove_all(dir_);
    }

    std::string play(const std::string& script) {
        const fs::path input = dir_ / "script.txt";
        std::ofstream(input) << script;
        const std::string command = std::string(SKYLARKEN_GAME_PROGRAM) +
                                    " --headless --seed 1 --lang en --data-dir " + (dir_ / "data").string() +
                                    " --script " + input.string() + " 2>&1";
        const testsupport::ProgramRun run = testsupport::runCommand(command);
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output;
    }

    fs::path dir_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<testsupport::FaultProxy> proxy_;
};

TEST_P(FaultProgramTest, TheProgramShowsTheOutcomeAndStaysUsable) {
    const ProgramCell& cell = GetParam();
    proxy_->setFault(cell.path, cell.fault);
    const Output out(play(std::string(kSetUp) + cell.script + "quit\n"));
    EXPECT_EQ(out.starting("ERROR"), 0);
    const std::vector<std::string> received = proxy_->received();
    cell.check(out, static_cast<std::size_t>(
                        std::count_if(received.begin(), received.end(),
                                      [&cell](const std::string& t) { return t.rfind(cell.path, 0) == 0; })));
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultProgramTest, ::testing::ValuesIn(kCells),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
