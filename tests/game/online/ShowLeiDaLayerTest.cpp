/*
 * Runs the race radar against a test server and checks its wait for an opponent: one poll a
 * second, sixty at most, ended early by a match, a failure or the back button. A case sets the
 * server's answer first, opens the radar in the scene and then drives time by frames. What
 * happened is read from the request targets the server received, the posted notifications, the log
 * and the shared state. The radar is looked up by its tag each time, so a closed one shows as
 * null.
 */
#include "game/online/ShowLeiDaLayer.h"

#include "engine/base/RefPtr.h"
#include "engine/io/HttpResponse.h"
#include "engine/scene/Armature.h"
#include "engine/scene/LabelBMFont.h"
#include "game/app/NotificationNames.h"
#include "game/menus/MainLayer.h"
#include "game/online/RaceDialogLayer.h"
#include "tests/game/ScreenTestFixture.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/LogLines.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using game::RaceDialogLayer;
using game::ShowLeiDaLayer;

// Serves both to set the server's answer and as the prefix by which polls() picks its requests
// out.
constexpr const char* kPollPath = "/quillnest/worldrace/getpkinfo.php";

class ShowLeiDaLayerTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // These two come back in pollOf as id=dev-1 and game=key-1.
        host.udid = "dev-1";
        host.appKey = "key-1";
        state->iThemeIndex = 1;
        state->iWorldRaceType.store(2);
        // Decides which notification a retry posts; the failed-poll case goes through both 1 and
        // 2.
        state->iLeiDaFrom = 1;
        recorder->listen({game::notify::kVsInitSuccess, game::notify::kUpdateCheckMsg,
                          game::notify::kVsShowLeiDaMain, game::notify::kVsShowLeiDaResult});
    }
    // The tag must be the one radar() searches for. A case that still needs the layer after it has
    // left the scene has to hold a reference of its own.
    ShowLeiDaLayer* open() {
        auto* radar = ShowLeiDaLayer::create();
        scene->addChild(radar, ShowLeiDaLayer::kZ, game::MainLayer::kRaceRadarTag);
        return radar;
    }
    ShowLeiDaLayer* radar() const {
        return dynamic_cast<ShowLeiDaLayer*>(scene->getChildByTag(game::MainLayer::kRaceRadarTag));
    }
    // One second of frames from a quick server: a poll sent in one frame is answered before the next, so
    // a slow machine does not make the radar's clock skip polls.
    void poll() {
        // Rounded, because a float quotient such as 59.99 would be cut to 59 by the cast alone and
        // the second would come out a frame short.
        const int perSecond = static_cast<int>(std::lround(ShowLeiDaLayer::kPollDelay / screentest::kFrame));
        for (int i = 0; i < perSecond; ++i) {
            awaitTransfers();
            frames(1);
        }
        // A poll sent in the second's last frame is answered too.
        if (engine::HttpClient::getInstance().outstandingCount() > 0) {
            awaitTransfers();
            frames(1);
        }
    }
    // Keeps the query behind the path and the order of arrival, which the checks of the first and
    // the last poll rely on.
    std::vector<std::string> polls() const {
        std::vector<std::string> out;
        for (const std::string& target : server.targets())
            if (target.rfind(kPollPath, 0) == 0) out.push_back(target);
        return out;
    }
    int posted(const char* name) const {
        int n = 0;
        // p is a std::string, so this compares the text and not the pointer.
        for (const std::string& p : recorder->posted)
            n += p == name ? 1 : 0;
        return n;
    }
    // Works only while the warning is showing, as none of the steps down to the button checks for
    // null.
    engine::Node* warningButton(int tag) const {
        engine::Node* panel =
            radar()->getChildByTag(ShowLeiDaLayer::kWarningTag)->getChildByTag(RaceDialogLayer::kPanelTag);
        return panel->getChildByTag(RaceDialogLayer::kMenuTag)->getChildByTag(tag);
    }
    // Name, hero and level are empty or 0 because these cases save no player settings.
    static std::string pollOf(int from, int isOnline) {
        return std::string(kPollPath) + "?game=key-1&id=dev-1&region=2&from=" + std::to_string(from) +
               "&name=&heroId=0&isOnline=" + std::to_string(isOnline) + "&lv=0";
    }
};

TEST_F(ShowLeiDaLayerTest, SixtyPollsAtMostTheFirstMarkedFirstTheLastMarkedLastAndItsReplyIsTheMatch) {
    server.answer(kPollPath, 200, R"({"online": 0, "name": "ghost"})");
    testsupport::LogLines log;
    open();
    EXPECT_EQ(count("doReactive 2000"), 1);
    EXPECT_TRUE(
        radar()->getChildByTag(ShowLeiDaLayer::kBackdropTag)->getChildByTag(ShowLeiDaLayer::kRadarTag));
    // Ten seconds more than sixty polls need, so that a 61st would have time to appear.
    for (int i = 0; i < 70; ++i)
        poll();
    const std::vector<std::string> sent = polls();
    ASSERT_EQ(sent.size(), 60u) << "no 61st poll";
    EXPECT_EQ(sent.front(), pollOf(1, 0));
    // The 58 polls in between, indices 1 to 58, carry neither mark.
    for (std::size_t i = 1; i + 1 < sent.size(); ++i)
        EXPECT_EQ(sent[i], pollOf(0, 0)) << i;
    EXPECT_EQ(sent.back(), pollOf(0, 1));
    EXPECT_EQ(log.count("response code: 200"), 60);
    EXPECT_EQ(log.count("response failed"), 0);
    // "online" 0 at the last poll is a match all the same, with what the reply names and the defaults.
    EXPECT_EQ(posted(game::notify::kVsInitSuccess), 1);
    EXPECT_TRUE(state->bVSMatched);
    EXPECT_EQ(state->strEnemyName, "ghost");
    EXPECT_EQ(state->iEnemyIsNPC, 1);
    EXPECT_EQ(radar()->remainingSeconds(), 0);
}

// "macth" hangs 310 below the radar's drawn lower edge, the seconds 35 above it: both clear of the radar.
TEST_F(ShowLeiDaLayerTest, TheMatchLabelAndTheSecondsSitBelowTheRadar) {
    engine::Node* field = open()->getChildByTag(ShowLeiDaLayer::kBackdropTag);
    auto* radar = dynamic_cast<engine::Armature*>(field->getChildByTag(ShowLeiDaLayer::kRadarTag));
    ASSERT_NE(radar, nullptr);
    const engine::Rect drawn = radar->displayBounds();
    ASSERT_FALSE(drawn.isEmpty()) << "the radar shows its picture";
    // The drawn bounds are relative to the radar's own position, so adding that position gives the
    // edge in the coordinates of the backdrop, where the labels are placed as well.
    const float radarBottom = radar->getPositionY() + drawn.getMinY();
    engine::LabelBMFont* match = nullptr;
    // The match label is recognised as the label without the seconds tag. A further untagged label
    // on the backdrop would take its place here, as the last one found wins.
    for (engine::Node* child : field->getChildren()) {
        auto* label = dynamic_cast<engine::LabelBMFont*>(child);
        if (label && label->getTag() != ShowLeiDaLayer::kSecondsTag) match = label;
    }
    ASSERT_NE(match, nullptr);
    EXPECT_FLOAT_EQ(match->getPositionY(), radarBottom - 310.0f);
    const engine::Node* secondsLabel = field->getChildByTag(ShowLeiDaLayer::kSecondsTag);
    EXPECT_NEAR(secondsLabel->boundingBox().getMinY(), match->boundingBox().getMaxY() + 35.0f, 0.01f);
    EXPECT_LT(secondsLabel->boundingBox().getMaxY(), radarBottom);
}

TEST_F(ShowLeiDaLayerTest, AnOpponentOnlineEndsTheWaitAtOnce) {
    server.answer(kPollPath, 200, R"({"online": 1, "name": "rival", "isNPC": 0, "level": 6})");
    open();
    // Four seconds pass although the first reply already ends the wait. A single poll and 59
    // seconds left show that both the polling and the clock stopped after one second.
    for (int i = 0; i < 4; ++i)
        poll();
    EXPECT_EQ(polls().size(), 1u);
    EXPECT_EQ(posted(game::notify::kVsInitSuccess), 1);
    EXPECT_TRUE(state->bVSMatched);
    EXPECT_EQ(state->strEnemyName, "rival");
    EXPECT_EQ(state->iEnemyIsNPC, 0);
    EXPECT_EQ(state->iEnemyLevel, 6);
    EXPECT_EQ(radar()->remainingSeconds(), 59);
}

TEST_F(ShowLeiDaLayerTest, AFailedPollStopsPollingAndTheWarningOffersRetryOrCancel) {
    struct Row {
        int from;
        int button;
        const char* postedName; // null: none
        bool radarStays;
    };
    // With OK the posted name depends on where the radar was opened from, and the layer stays.
    // Cancel posts nothing and takes the radar away.
    const Row rows[] = {{1, RaceDialogLayer::kOkTag, game::notify::kVsShowLeiDaMain, true},
                        {2, RaceDialogLayer::kOkTag, game::notify::kVsShowLeiDaResult, true},
                        {1, RaceDialogLayer::kCancelTag, nullptr, false}};
    server.answer(kPollPath, 500, "{}");
    testsupport::LogLines log;
    for (const Row& row : rows) {
        recorder->posted.clear();
        state->iLeiDaFrom = row.from;
        // The server's record runs on over the rows, so each row counts from where the one before
        // it ended.
        const std::size_t before = polls().size();
        open();
        poll();
        // A second second, in which another poll would go out if the failure had not stopped them.
        poll();
        ASSERT_NE(radar()->getChildByTag(ShowLeiDaLayer::kWarningTag), nullptr);
        EXPECT_EQ(radar()->getChildByTag(ShowLeiDaLayer::kWarningTag)->getZOrder(),
                  ShowLeiDaLayer::kWarningZ);
        EXPECT_EQ(polls().size(), before + 1) << "polling stops at the failure";
        EXPECT_FALSE(state->bVSMatched);
        EXPECT_EQ(log.count("response code: 500"), 1);
        EXPECT_EQ(log.count("response failed"), 1);
        EXPECT_EQ(log.count("error buffer: HTTP status 500"), 1);
        // One log serves the whole loop; without clearing it the counts of 1 would fail from the
        // second row on.
        log.clear();
        tap(warningButton(row.button));
        seconds(0.3f);
        EXPECT_EQ(radar() != nullptr, row.radarStays);
        // The list was emptied before the radar opened, so this also shows that the failed poll
        // itself posted nothing.
        EXPECT_EQ(recorder->posted.size(), row.postedName ? 1u : 0u);
        if (row.postedName) {
            EXPECT_EQ(recorder->posted.front(), row.postedName);
        }
        // After a retry the radar is still in the scene, and the next row's lookup by tag could
        // find it instead of the new one.
        scene->removeChildByTag(game::MainLayer::kRaceRadarTag, true);
    }
}

// A server that takes the poll and never answers: the seconds run down all the same, no second poll goes
// while the first is out, and its failure, once the client gives up, is logged and warned of.
TEST_F(ShowLeiDaLayerTest, TheSecondsRunOnTheClockWhileAPollHangs) {
    testsupport::FaultProxy proxy(server.base());
    proxy.setFault(kPollPath, testsupport::FaultProxy::Fault::Hang);
    // Both bases lead to the proxy, which hangs on the poll path.
    game::OnlineConfig::set(proxy.base(), proxy.base());
    engine::HttpClient& client = engine::HttpClient::getInstance();
    client.setTimeout(std::chrono::seconds(3));
    testsupport::LogLines log;
    open();
    seconds(5.0f);
    EXPECT_EQ(radar()->remainingSeconds(), 55);
    auto* label = dynamic_cast<engine::LabelBMFont*>(
        radar()->getChildByTag(ShowLeiDaLayer::kBackdropTag)->getChildByTag(ShowLeiDaLayer::kSecondsTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "55");
    // The poll fails once the three-second timeout is over. The client is a shared instance, so
    // its default timeout is put back for the cases that follow.
    settleRequests();
    client.setTimeout(engine::HttpClient::kDefaultTimeout);
    // Polls are counted by the line logged for each, because a request stuck in the proxy is no
    // sure entry in the server's record.
    const auto polled = [&log] {
        int n = 0;
        for (const std::string& line : log.lines())
            n += line.rfind("surl=====", 0) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(polled(), 1);
    EXPECT_NE(radar()->getChildByTag(ShowLeiDaLayer::kWarningTag), nullptr);
    // Code 0, as no HTTP status ever arrived.
    EXPECT_EQ(log.count("response code: 0"), 1);
    EXPECT_EQ(log.count("response failed"), 1);
    // The warning stops the clock and the polls.
    const int left = radar()->remainingSeconds();
    seconds(3.0f);
    EXPECT_EQ(polled(), 1);
    EXPECT_EQ(radar()->remainingSeconds(), left);
}

TEST_F(ShowLeiDaLayerTest, TheBackButtonClosesTheRadarAndALateMatchStartsNothing) {
    // "online" 0 does not end the wait before the last poll, so the radar is still searching when
    // the back button is tapped.
    server.answer(kPollPath, 200, R"({"online": 0})");
    // Holds the layer beyond its removal from the scene, so that the late reply below is delivered
    // to a live object.
    engine::RefPtr<ShowLeiDaLayer> kept(open());
    poll();
    engine::Node* back = radar()
                             ->getChildByTag(ShowLeiDaLayer::kBackdropTag)
                             ->getChildByTag(ShowLeiDaLayer::kMenuTag)
                             ->getChildByTag(ShowLeiDaLayer::kBackTag);
    tap(back);
    frames(1);
    EXPECT_EQ(radar(), nullptr);
    EXPECT_EQ(count("doReactive 2001"), 1);
    EXPECT_EQ(posted(game::notify::kUpdateCheckMsg), 1);
    // The match to a poll that was in flight when the radar closed.
    kept->onRaceRequestCompleted(engine::HttpResponse{true, 200, R"({"online": 1, "name": "late"})", ""});
    frames(120);
    EXPECT_EQ(posted(game::notify::kVsInitSuccess), 0);
    EXPECT_FALSE(state->bVSMatched);
    EXPECT_NE(state->strEnemyName, "late");
    EXPECT_EQ(polls().size(), 1u) << "a closed radar polls no more";
}

} // namespace
