#include "game/online/PendingReport.h"

#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "tests/game/online/OnlineFixture.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::PendingReport;
using game::UserDefault;
using Keys = game::SettingsKeys;

class PendingReportTest : public onlinetest::OnlineTest {
protected:
    static std::string stored() { return UserDefault::getStrCfgByKey(Keys::KEY_TIJIAO); }
};

// The stored address comes from a file anyone can edit; only our own revenge endpoint is ever sent.
TEST_F(PendingReportTest, OnlyARevengeReportToTheConfiguredServerIsSent) {
    const std::string ours = std::string(onlinetest::kGameServer) + "/quillnest/enemy.php?id=a&game=b";
    struct Row {
        std::string stored;
        bool sent;
    };
    const Row rows[] = {
        {ours, true},
        {std::string(onlinetest::kGameServer) + "/quillnest/enemy.php?", true},
        {"http://127.0.0.1:8681/quillnest/enemy.php?id=a&game=b", false},
        {std::string(onlinetest::kGameServer) + "0/quillnest/enemy.php?id=a", false},
        {std::string(onlinetest::kGameServer) + "@127.0.0.1:8681/quillnest/enemy.php?id=a", false},
        {std::string(onlinetest::kGameServer) + "/quillnest/defend.php?id=a", false},
        {std::string(onlinetest::kGameServer) + "/quillnest/enemy.php", false},
        {"https://127.0.0.1:8680/quillnest/enemy.php?id=a", false},
        {"/quillnest/enemy.php?id=a", false},
        {"0", false},
        // Our address later in the text, where another host's would take it along.
        {"http://127.0.0.1:8681/?u=" + ours, false},
        {"http://127.0.0.1:8681/" + ours, false},
        {" " + ours, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        PendingReport::store(row.stored);
        testsupport::LogLines log;
        const std::optional<std::string> pending = PendingReport::pending();
        if (row.sent) {
            EXPECT_EQ(pending, row.stored);
            EXPECT_EQ(stored(), row.stored);
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(pending, std::nullopt);
            EXPECT_EQ(stored(), "-1");
            EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                       "pending report dropped: not an address of the configured game server"}));
        }
    }
}

TEST_F(PendingReportTest, NothingPendingIsQuiet) {
    PendingReport::clear();
    testsupport::LogLines log;
    EXPECT_EQ(PendingReport::pending(), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(stored(), "-1");
}

TEST_F(PendingReportTest, AResendThatSucceedsSettlesItAndAFailedOneKeepsIt) {
    const std::string url = std::string(onlinetest::kGameServer) + "/quillnest/enemy.php?id=a";
    struct Row {
        PendingReport::From from;
        engine::HttpResponse response;
        bool settled;
        std::vector<std::string> log;
    };
    const Row rows[] = {
        {PendingReport::From::MainMenu, {true, 200, "{\"ok\":1}", ""}, true, {"ResultLayer http = {\"ok\":1}"}},
        {PendingReport::From::MainMenu,
         {false, 500, "{}", "HTTP status 500"},
         false,
         {"response failed", "error buffer: HTTP status 500"}},
        {PendingReport::From::ResultScreen, {true, 200, "{}", ""}, true, {}},
        {PendingReport::From::ResultScreen, {false, 0, "", "Couldn't connect"}, false, {}},
    };
    for (const Row& row : rows) {
        PendingReport::store(url);
        testsupport::LogLines log;
        EXPECT_EQ(PendingReport::readResend(row.from, row.response), row.settled);
        EXPECT_EQ(stored(), row.settled ? "-1" : url);
        EXPECT_EQ(log.lines(), row.log);
    }
}

} // namespace
