#include "game/online/RaceProgress.h"

#include "engine/io/HttpClient.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/progress/ResultLayer.h"
#include "tests/game/ScreenTestFixture.h"
#include "tests/support/FaultProxy.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using game::RaceProgress;
using Mode = game::RaceProgress::Mode;

constexpr const char* kProgressPath = "/quillnest/worldrace/progress.php";
constexpr const char* kResultPath = "/quillnest/worldrace/setpkinfo.php";

class RaceProgressTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        host.udid = "dev-1";
        host.appKey = "key-1";
        state->bInVS = true;
        state->strEnemyDeviceID = "rival-1";
        state->strEnemyName = "Rival";
        state->iEnemyIsNPC = 0;
        state->iEnemyScore = 9; // what matchmaking said
        recorder->listen({game::notify::kVsFinal});
    }
    RaceProgress* start() {
        auto* race = RaceProgress::create();
        scene->addChild(race, RaceProgress::kZ, RaceProgress::kTag);
        return race;
    }
    // Frames from a quick server: what a frame sends is answered before the next one.
    void race(float duration, const std::function<void(int)>& eachFrame = {}) {
        const long count = std::lround(duration / screentest::kFrame);
        for (int i = 0; i < count; ++i) {
            awaitTransfers();
            if (eachFrame) eachFrame(i);
            frames(1);
        }
    }
    std::vector<std::string> sent(const char* path) const {
        std::vector<std::string> out;
        for (const std::string& target : server.targets())
            if (target.rfind(path, 0) == 0) out.push_back(target);
        return out;
    }
    // The result screen's worker hands its report over on a thread of its own.
    std::vector<std::string> results(std::size_t count = 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sent(kResultPath).size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        settleRequests();
        return sent(kResultPath);
    }
    int finals() const {
        return static_cast<int>(std::count(recorder->posted.begin(), recorder->posted.end(),
                                           std::string(game::notify::kVsFinal)));
    }
    game::ResultLayer* openResult(int score) {
        game::UserDefault::saveIntCf(game::SettingsKeys::USER_KEY_SCORE, score);
        auto* layer = game::ResultLayer::create();
        scene->addChild(layer, 100, 3000);
        return layer;
    }
    static std::string rival(const game::ResultLayer* layer) {
        return dynamic_cast<engine::LabelBMFont*>(layer->getChildByTag(game::ResultLayer::kRivalScoreTag))
            ->getString();
    }
    // Every node's tag, position and label text or picture, depth first.
    static std::vector<std::string> layout(const engine::Node* root) {
        std::vector<std::string> out;
        const std::function<void(const engine::Node*)> walk = [&](const engine::Node* node) {
            std::string line = std::to_string(node->getTag()) + " " +
                               std::to_string(std::lround(node->getPositionX())) + "," +
                               std::to_string(std::lround(node->getPositionY()));
            if (const auto* label = dynamic_cast<const engine::LabelBMFont*>(node))
                line += " " + label->getString();
            if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node))
                line += " " + sprite->getFrameName();
            out.push_back(line);
            for (const engine::Node* child : node->getChildren())
                walk(child);
        };
        walk(root);
        return out;
    }
    static std::string verdict(const game::ResultLayer* layer) {
        return dynamic_cast<engine::LabelBMFont*>(layer->getChildByTag(game::ResultLayer::kVerdictTag))
            ->getString();
    }
};

TEST_F(RaceProgressTest, ReportsEachChangeAtMostTwiceASecondAndShowsThePartnersScore) {
    server.answer(kProgressPath, 200, R"({"vsScore": 7, "vsDone": 0})");
    RaceProgress* progress = start();
    // A score that changes every frame still goes at most twice a second.
    race(10.0f, [&](int frame) { progress->setScore(frame / 6); });
    const std::vector<std::string> changing = sent(kProgressPath);
    EXPECT_GE(changing.size(), 19u);
    EXPECT_LE(changing.size(), 21u);
    ASSERT_FALSE(changing.empty());
    EXPECT_EQ(changing.front(),
              std::string(kProgressPath) + "?game=key-1&id=dev-1&vsId=rival-1&score=0&done=0");
    EXPECT_EQ(progress->getShownScore(), 7);
    auto* shown = dynamic_cast<engine::LabelBMFont*>(progress->getChildByTag(RaceProgress::kScoreTag));
    EXPECT_EQ(shown->getString(), "7");
    // A score that stands goes once a second, so the partner can tell a player who stopped from one who left.
    race(10.0f);
    const std::size_t standing = sent(kProgressPath).size() - changing.size();
    EXPECT_GE(standing, 9u);
    EXPECT_LE(standing, 11u);
    EXPECT_EQ(progress->getMode(), Mode::Live);
    EXPECT_EQ(finals(), 0) << "nothing is final before the player's own end";
}

// A report the server holds: no second one goes while it is out, whatever the score does.
TEST_F(RaceProgressTest, OneReportAtATime) {
    testsupport::FaultProxy proxy(server.base());
    proxy.setFault(kProgressPath, testsupport::FaultProxy::Fault::Hang);
    game::OnlineConfig::set(proxy.base(), proxy.base());
    engine::HttpClient& client = engine::HttpClient::getInstance();
    client.setTimeout(std::chrono::seconds(3));
    RaceProgress* progress = start();
    std::size_t most = 0;
    for (int frame = 0; frame < 150; ++frame) {
        progress->setScore(frame);
        frames(1);
        most = std::max(most, client.outstandingCount());
    }
    EXPECT_EQ(most, 1u);
    settleRequests();
    client.setTimeout(engine::HttpClient::kDefaultTimeout);
}

// A server of the protocol alone answers 404: against a partner or a computer opponent the race goes on as
// the protocol has it: no opponent's score on the race panel, its result report at once with the opponent's
// score matchmaking gave, and the result screen a normal round's.
TEST_F(RaceProgressTest, AServerWithoutTheLiveRaceLeavesTheRaceAsTheProtocolHasIt) {
    server.answer(kProgressPath, 404, R"({"error": "not found"})");
    // What the screen shows after a normal round of the same score.
    state->bInVS = false;
    game::ResultLayer* normal = openResult(4);
    frames(1);
    const std::vector<std::string> normalLayout = layout(normal);
    normal->removeFromParent();
    state->bInVS = true;
    for (const int npc : {0, 1}) {
        SCOPED_TRACE(npc ? "computer opponent" : "partner");
        const std::size_t reportsBefore = sent(kProgressPath).size();
        const std::size_t resultsBefore = sent(kResultPath).size();
        state->iEnemyIsNPC = npc;
        state->iEnemyScore = 9;
        RaceProgress* progress = start();
        bool shown = false;
        race(5.0f, [&](int frame) {
            progress->setScore(frame / 30);
            shown = shown || progress->isVisible();
        });
        EXPECT_FALSE(shown) << "the opponent's score showed on the race panel";
        EXPECT_EQ(sent(kProgressPath).size(), reportsBefore + 1) << "a refusal is final";
        EXPECT_EQ(progress->getMode(), Mode::Off);
        EXPECT_EQ(RaceProgress::awaiting(), nullptr);
        EXPECT_EQ(state->iEnemyScore, 9);
        progress->finish();
        game::ResultLayer* result = openResult(4);
        const std::vector<std::string> reported = results(resultsBefore + 1);
        ASSERT_EQ(reported.size(), resultsBefore + 1);
        EXPECT_NE(reported.back().find("&score=4&vsScore=9&"), std::string::npos) << reported.back();
        EXPECT_NE(reported.back().find("&isWin=0"), std::string::npos) << reported.back();
        EXPECT_EQ(sent(kProgressPath).size(), reportsBefore + 1);
        EXPECT_EQ(result->getChildByTag(game::ResultLayer::kRivalScoreTag), nullptr);
        EXPECT_EQ(result->getChildByTag(game::ResultLayer::kVerdictTag), nullptr);
        EXPECT_EQ(layout(result), normalLayout);
        result->removeFromParent();
        scene->removeChild(progress, true);
    }
}

TEST_F(RaceProgressTest, TheResultWaitsForThePartnersFinalScore) {
    // The partner is done before this player: final only once this player's own final report is in.
    server.answer(kProgressPath, 200, R"({"vsScore": 12, "vsDone": 1})");
    RaceProgress* progress = start();
    progress->setScore(5);
    race(2.0f);
    EXPECT_EQ(progress->getMode(), Mode::Live);
    EXPECT_TRUE(progress->isVisible());
    game::ResultLayer* result = openResult(5);
    race(2.0f);
    EXPECT_TRUE(sent(kResultPath).empty()) << "the report waits";
    EXPECT_EQ(verdict(result), "Waiting for your rival...");
    EXPECT_EQ(rival(result), "12") << "the partner's score as it goes, not matchmaking's";
    progress->finish();
    race(1.0f);
    EXPECT_EQ(progress->getMode(), Mode::Settled);
    EXPECT_EQ(state->iEnemyScore, 12);
    EXPECT_EQ(finals(), 1);
    const std::vector<std::string> reported = results();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("&score=5&vsScore=12&"), std::string::npos) << reported[0];
    EXPECT_EQ(verdict(result), "Lose");
    EXPECT_EQ(rival(result), "12");
    const std::vector<std::string> reports = sent(kProgressPath);
    EXPECT_NE(reports.back().find("&score=5&done=1"), std::string::npos) << reports.back();
    // Settled: nothing more goes.
    race(2.0f);
    EXPECT_EQ(sent(kProgressPath).size(), reports.size());
}

// A partner whose score never turns final counts where it stopped, 5 s after the race's 30 s.
TEST_F(RaceProgressTest, APartnerWhoNeverFinishesCountsAtItsLastScore) {
    server.answer(kProgressPath, 200, R"({"vsScore": 6, "vsDone": 0})");
    RaceProgress* progress = start();
    progress->setScore(3);
    race(10.0f);
    progress->finish(); // a death at 10 s: the race itself still has 20 s to go
    race(24.5f);
    EXPECT_EQ(progress->getMode(), Mode::Live);
    race(1.0f);
    EXPECT_EQ(progress->getMode(), Mode::Settled);
    EXPECT_EQ(state->iEnemyScore, 6);
    EXPECT_EQ(finals(), 1);
}

// A server with the live race answers for the computer opponent it handed out: the panel shows the computer's
// own score growing over the race, and the result waits only for the server to take the final report.
TEST_F(RaceProgressTest, AComputerOpponentsScoreGrowsOverTheRaceOnceTheServerAnswers) {
    server.answer(kProgressPath, 200, R"({"vsScore": 3, "vsDone": 0})");
    state->iEnemyIsNPC = 1;
    state->iEnemyScore = 30;
    RaceProgress* progress = start();
    EXPECT_FALSE(progress->isVisible()) << "nothing shows before the server answered";
    race(15.0f);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->getMode(), Mode::Npc);
    EXPECT_NEAR(progress->getShownScore(), 15, 1);
    EXPECT_GE(sent(kProgressPath).size(), 14u);
    progress->setScore(20);
    progress->finish();
    race(1.0f);
    const std::vector<std::string> reports = sent(kProgressPath);
    EXPECT_NE(reports.back().find("&score=20&done=1"), std::string::npos) << reports.back();
    EXPECT_EQ(progress->getMode(), Mode::Settled);
    EXPECT_EQ(RaceProgress::awaiting(), nullptr);
    race(15.0f);
    EXPECT_EQ(progress->getShownScore(), 30);
    EXPECT_EQ(sent(kProgressPath).size(), reports.size()) << "settled: nothing more goes";
    EXPECT_EQ(state->iEnemyScore, 30) << "the computer's figure, not the server's";
    game::ResultLayer* result = openResult(20);
    EXPECT_NE(results()[0].find("&score=20&vsScore=30&"), std::string::npos);
    EXPECT_EQ(rival(result), "30");
    EXPECT_EQ(verdict(result), "Lose");
}

// The back key: no more reports, nothing waits.
TEST_F(RaceProgressTest, StoppedSendsNothingMore) {
    server.answer(kProgressPath, 200, R"({"vsScore": 2, "vsDone": 0})");
    RaceProgress* progress = start();
    race(2.0f);
    progress->stop();
    const std::size_t before = sent(kProgressPath).size();
    race(3.0f);
    EXPECT_EQ(sent(kProgressPath).size(), before);
    EXPECT_EQ(RaceProgress::awaiting(), nullptr);
    EXPECT_EQ(finals(), 0);
}

} // namespace
