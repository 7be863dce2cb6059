/*
 * Checks the reports sent after a round: which addresses each mode composes, in what order a
 * worker thread hands them to the HTTP client, and how a failed reply is read. compose fills three
 * address strings from the app state and the saved settings; a Batch then carries addresses, mode
 * flags, receiver and callbacks into the thread that start returns. The tests join that thread,
 * release their own hold on the receiver and settle, and only then look at the server's targets or
 * the handled replies.
 */
#include "game/online/ResultReports.h"

#include "engine/base/Ref.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/online/ServerUrls.h"
#include "tests/game/online/OnlineFixture.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using game::ResultReports;
using game::ServerUrls;
using game::UserDefault;
using Keys = game::SettingsKeys;

class ResultReportsTest : public onlinetest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        UserDefault::saveDataByKeyValue(Keys::KEY_NAME, "Sky");
        UserDefault::saveIntCf(Keys::USER_KEY_SCORE, 9);
        // "-1" is the value with no report pending; the revenge match is expected to replace it
        // with its address.
        UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, "-1");
        state->strEnemyDeviceID = "e-1";
        state->iEnemyScore = 4;
    }
    enum class Mode { Normal, Duel, Revenge, Race };
    // At most one flag is on afterwards, and Normal turns all three off, so nothing carries over
    // from the mode before.
    void setMode(Mode mode) {
        state->bInPVP = mode == Mode::Duel;
        state->bInRevenge = mode == Mode::Revenge;
        state->bInVS = mode == Mode::Race;
    }
    std::string url, defenceUrl, revengeUrl;
};

TEST_F(ResultReportsTest, EachModeComposesItsOwnReports) {
    struct Row {
        Mode mode;
        std::string url;
        std::string defenceUrl;
        std::string revengeUrl;
    };
    setMode(Mode::Normal);
    const std::string news = ServerUrls::scoreNews();
    // 9 is the score saved in SetUp, above the opponent's 4.
    const std::string race = ServerUrls::raceResult(9, 1);
    const std::string defence = ServerUrls::defenceRecord();
    const std::string revenge = ServerUrls::revengeRecord();
    const Row rows[] = {{Mode::Normal, news, "", ""},
                        {Mode::Duel, news, defence, ""},
                        {Mode::Revenge, news, "", revenge},
                        {Mode::Race, race, "", ""}};
    for (const Row& row : rows) {
        // Filled with junk first, so an empty result proves that compose clears the addresses a
        // mode does not use.
        defenceUrl = revengeUrl = "stale";
        // Calls are counted per row; without this the revenge row's name call would still be
        // counted in the race row.
        host.calls.clear();
        setMode(row.mode);
        ResultReports::compose(*state, url, defenceUrl, revengeUrl);
        EXPECT_EQ(url, row.url);
        EXPECT_EQ(defenceUrl, row.defenceUrl);
        EXPECT_EQ(revengeUrl, row.revengeUrl);
        // Only the revenge match hands the name over and leaves its report pending.
        const bool revengeMatch = row.mode == Mode::Revenge;
        EXPECT_EQ(host.count("upName Sky"), revengeMatch ? 1 : 0);
        EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_TIJIAO), revengeMatch ? revenge : "-1");
        // Back to "-1", or the race row would find the revenge row's address and fail.
        UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, "-1");
    }
    // The last row left race mode on, and the version without arguments must give the same address
    // as raceResult(9, 1).
    EXPECT_EQ(ResultReports::raceResult(), race);
}

// A receiver that counts the replies it was handed.
class Receiver : public engine::Ref {};

TEST_F(ResultReportsTest, TheWorkerHandsOverTheReportThenTheModesRecordInOrder) {
    useStub();
    struct Row {
        bool duel;
        bool revenge;
        std::vector<std::string> sent;
        std::vector<std::string> handled;
    };
    const Row rows[] = {
        {false, false, {"/news"}, {"report"}},
        {true, false, {"/news", "/defence"}, {"report", "defence"}},
        {false, true, {"/news", "/revenge"}, {"report", "revenge"}},
        // A duel's round never is a revenge match too; the duel's record wins.
        {true, true, {"/news", "/defence"}, {"report", "defence"}},
    };
    // The stub keeps its targets over all rows, so each row compares only those past this count.
    // The first row sends one and leaves 1; the second then compares from index 1 and leaves 3.
    std::size_t seen = 0;
    for (const Row& row : rows) {
        std::vector<std::string> handled;
        auto* receiver = new Receiver();
        ResultReports::Batch batch;
        // All three addresses are filled in every row, so the flags alone decide what is sent: the
        // first row sends only /news.
        batch.url = server.base() + "/news";
        batch.defenceUrl = server.base() + "/defence";
        batch.revengeUrl = server.base() + "/revenge";
        batch.duel = row.duel;
        batch.revenge = row.revenge;
        batch.receiver = receiver;
        // The callbacks write to this row's own list by reference, so they have to run before the
        // row ends, which settle sees to.
        batch.onReport = [&](const engine::HttpResponse&) { handled.emplace_back("report"); };
        batch.onDefence = [&](const engine::HttpResponse&) { handled.emplace_back("defence"); };
        batch.onRevenge = [&](const engine::HttpResponse&) { handled.emplace_back("revenge"); };
        std::thread worker = ResultReports::start(std::move(batch));
        // The join waits only for the handing over; the replies are handled later, in settle.
        worker.join();
        receiver->release(); // the HTTP client keeps it until its replies were handled
        settle();
        EXPECT_EQ(handled, row.handled);
        const std::vector<std::string> targets = server.targets();
        EXPECT_EQ(
            std::vector<std::string>(targets.begin() + static_cast<std::ptrdiff_t>(seen), targets.end()),
            row.sent);
        seen = targets.size();
    }
}

// The frame thread goes on changing the app state and composing new addresses while a worker hands over
// its batch; under the thread sanitizer a worker that read any of it would fail here.
TEST_F(ResultReportsTest, TheWorkerReadsOnlyItsOwnCopy) {
    useStub();
    setMode(Mode::Duel);
    ResultReports::compose(*state, url, defenceUrl, revengeUrl);
    auto* receiver = new Receiver();
    ResultReports::Batch batch;
    // The batch gets its own copies of the strings, so the compose calls in the loop write only to
    // the fixture's members.
    batch.url = url;
    batch.defenceUrl = defenceUrl;
    batch.duel = true;
    batch.receiver = receiver;
    std::thread worker = ResultReports::start(std::move(batch));
    // Each pass changes the opponent's id and switches duel mode on or off while the worker may
    // still be running. Pass 1 brings back the id "e-1", but with duel mode off, so it composes no
    // defence address.
    for (int i = 0; i < 50; ++i) {
        state->bInPVP = i % 2 == 0;
        state->strEnemyDeviceID = "e-" + std::to_string(i);
        ResultReports::compose(*state, url, defenceUrl, revengeUrl);
    }
    worker.join();
    receiver->release();
    settle();
    const std::vector<std::string> targets = server.targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].rfind("/quillnest/setusernews.php?", 0), 0u) << targets[0];
    // "e-1" is the id from SetUp, in force when the batch was filled; a later one such as "e-48"
    // would mean the worker had read newer data.
    EXPECT_NE(targets[1].find("&enemyId=e-1&"), std::string::npos) << targets[1];
}

TEST_F(ResultReportsTest, AFailedReplyIsLoggedAndReportedAsSuch) {
    testsupport::LogLines log;
    EXPECT_TRUE(ResultReports::readReply({true, 200, "", ""}));
    // The body looks like a success, but the failed transfer decides.
    EXPECT_FALSE(ResultReports::readReply({false, 500, "{\"ok\":1}", "HTTP status 500"}));
    // Exactly one line: the good reply before it must log nothing.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"error buffer: HTTP status 500"}));
}

} // namespace
