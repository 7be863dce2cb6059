/*
 * Exercises the single report address kept in the settings under KEY_TIJIAO: which stored texts
 * are handed back for sending, how the reply to a resend settles, keeps or drops the address, and
 * what the player is told. A row stores an address, makes one call, then compares the result, the
 * setting and the log. The value "-1" in the setting means that nothing is pending. Replies are
 * built by hand and passed straight to readResend.
 */
#include "game/online/PendingReport.h"

#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/ScreenParts.h"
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
    // Reads the raw setting and not pending(), which itself overwrites an address it drops.
    static std::string stored() { return UserDefault::getStrCfgByKey(Keys::KEY_TIJIAO); }
};

// The stored address comes from a file anyone can edit; only our own revenge endpoint is ever sent.
TEST_F(PendingReportTest, OnlyARevengeReportToTheConfiguredServerIsSent) {
    const std::string ours = std::string(onlinetest::kGameServer) + "/quillnest/enemy.php?id=a&game=b";
    struct Row {
        std::string stored;
        bool sent;
    };
    // Two of the near misses begin with the whole configured address, so comparing that prefix
    // alone would let them through: a "0" after it turns port 8680 into 86800, and an "@" turns it
    // into user info in front of another host.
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
        // Capturing starts after the store, so the lines compared below come from pending() alone.
        testsupport::LogLines log;
        const std::optional<std::string> pending = PendingReport::pending();
        if (row.sent) {
            EXPECT_EQ(pending, row.stored);
            EXPECT_EQ(stored(), row.stored);
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(pending, std::nullopt);
            // A dropped address is replaced by the value that clear() leaves, so the next look
            // finds nothing pending and does not log the drop again.
            EXPECT_EQ(stored(), "-1");
            EXPECT_EQ(log.lines(),
                      (std::vector<std::string>{
                          "pending report dropped: not an address of the configured game server"}));
        }
    }
}

// "-1" is no address of the game server either, yet it must not be reported as a dropped one.
TEST_F(PendingReportTest, NothingPendingIsQuiet) {
    PendingReport::clear();
    testsupport::LogLines log;
    EXPECT_EQ(PendingReport::pending(), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(stored(), "-1");
}

TEST_F(PendingReportTest, ASuccessSettlesItARefusalDropsItAndAFailureThatMayPassKeepsIt) {
    const std::string url = std::string(onlinetest::kGameServer) + "/quillnest/enemy.php?id=a";
    using Outcome = PendingReport::Outcome;
    struct Row {
        PendingReport::From from;
        engine::HttpResponse response;
        Outcome outcome;
        std::vector<std::string> log;
    };
    // The status decides the outcome: 400 and 404 are refusals, while 500, 503, 302 and 0 (no
    // answer at all) count as failures that may pass. The origin changes only the log: from the
    // main menu the body or the error is written too, from the result screen nothing but a drop.
    const Row rows[] = {
        {PendingReport::From::MainMenu,
         {true, 200, "{\"ok\":1}", ""},
         Outcome::Acknowledged,
         {"ResultLayer http = {\"ok\":1}"}},
        {PendingReport::From::MainMenu,
         {false, 500, "{}", "HTTP status 500"},
         Outcome::Failed,
         {"response failed", "error buffer: HTTP status 500"}},
        {PendingReport::From::MainMenu,
         {false, 404, "{}", "HTTP status 404"},
         Outcome::Refused,
         {"response failed", "error buffer: HTTP status 404",
          "pending report dropped: refused with status 404"}},
        {PendingReport::From::ResultScreen, {true, 200, "{}", ""}, Outcome::Acknowledged, {}},
        {PendingReport::From::ResultScreen, {false, 0, "", "Couldn't connect"}, Outcome::Failed, {}},
        {PendingReport::From::ResultScreen, {false, 0, "", "Timeout was reached"}, Outcome::Failed, {}},
        {PendingReport::From::ResultScreen,
         {false, 400, "{}", "HTTP status 400"},
         Outcome::Refused,
         {"pending report dropped: refused with status 400"}},
        {PendingReport::From::ResultScreen, {false, 503, "{}", "HTTP status 503"}, Outcome::Failed, {}},
        // A redirect is no answer of this server's own.
        {PendingReport::From::ResultScreen, {false, 302, "", "HTTP status 302"}, Outcome::Failed, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.response.statusCode);
        // Stored anew for each row, because a row that ends in success or refusal has cleared it.
        PendingReport::store(url);
        testsupport::LogLines log;
        EXPECT_EQ(PendingReport::readResend(row.from, row.response), row.outcome);
        // Only a failure leaves the address in place for another try; success and refusal both end
        // with "-1".
        EXPECT_EQ(stored(), row.outcome == Outcome::Failed ? url : "-1");
        EXPECT_EQ(log.lines(), row.log);
    }
}

TEST_F(PendingReportTest, ThePlayerIsToldOfAFailureOrARefusal) {
    const struct {
        PendingReport::Outcome outcome;
        std::vector<std::string> calls;
    } rows[] = {
        {PendingReport::Outcome::Acknowledged, {}},
        {PendingReport::Outcome::Failed, {"doReactiveToast " + game::ScreenParts::text("pklianwan")}},
        {PendingReport::Outcome::Refused, {"doReactiveToast " + game::ScreenParts::text("report_rejected")}},
    };
    for (const auto& row : rows) {
        // The host keeps adding to its list of calls, so without this a row would also see the
        // toasts of the rows before it.
        host.calls.clear();
        PendingReport::tell(row.outcome);
        EXPECT_EQ(host.calls, row.calls);
    }
}

} // namespace
