// Every server exchange of the game against every fault a network or a server can show: the game scene
// as the program runs it, talking through a loopback fault proxy to a stand-in for both servers. Each
// cell brings the game to the screen that sends the request, spoils that one request, checks the outcome
// the endpoint promises, and then checks that the screen still works: the request made again once the
// fault is gone, and the back key.

#include "engine/io/HttpClient.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "game/app/NotificationNames.h"
#include "game/kit/ScreenParts.h"
#include "game/menus/MainLayer.h"
#include "game/online/OnlineConfig.h"
#include "game/online/PlayerInfoLayer.h"
#include "game/online/RaceDialogLayer.h"
#include "game/online/ServerReplies.h"
#include "game/online/ShowLeiDaLayer.h"
#include "game/online/WaitIndicator.h"
#include "game/progress/ResultLayer.h"
#include "tests/game/play/GameSceneFixture.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/LoopbackStub.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>

namespace testsupport {
// Cells name their fault in gtest's messages.
void PrintTo(FaultProxy::Fault fault, std::ostream* out) {
    *out << FaultProxy::name(fault);
}
} // namespace testsupport

namespace {

using Fault = testsupport::FaultProxy::Fault;
using game::GameScene;
using game::MainLayer;
using Keys = game::SettingsKeys;
using game::UserDefault;

// Short enough for a hundred cells, long enough for a loopback answer on a loaded machine.
constexpr std::chrono::milliseconds kTimeout{300};
// The client's cap on a reply and the size the proxy is told to use for its huge body both come
// from this value, 65536 bytes, so changing it moves the two together.
constexpr std::size_t kBodyLimit = std::size_t{64} << 10;
// The balance each cell starts with. Outcome checks compare against it, so a fee taken on a failed
// exchange shows at once.
constexpr int kCoins = 37;
// What follows the address in a stored revenge report. The names and numbers match the opponent
// that roundOf sets up, and resendKept expects the stored text to come back unaltered.
const std::string kPendingQuery = "?id=device&game=&level=4&name=Foe&isWin=1&enemyId=foe&incrementId=11";

// Declared ahead because the row type takes functions on the fixture, while the fixture takes the
// row type as its parameter.
class FaultTableTest;

// One endpoint's row: how its request is brought about and what each kind of outcome must look like.
struct Endpoint {
    // Becomes the first half of the generated test name, so it has to stay unique and made of
    // letters and digits.
    const char* name;
    // Matched as a prefix by the counters, so a query string after it does not matter.
    const char* path; // the request the proxy spoils
    // Runs before the fault is set, so the requests made here get their ordinary answers.
    void (*arrange)(FaultTableTest&);
    // Runs with the fault active, and has to wait for the reply itself, because the outcome is
    // checked as soon as it returns.
    void (*send)(FaultTableTest&);
    // The exchange failed (no connection, time-out, a status other than 200, a redirect, a body too big).
    void (*failed)(FaultTableTest&);
    // Status 200 with a body that is no JSON object: read as an object without keys.
    void (*unreadable)(FaultTableTest&);
    // With the fault gone: the request again as the player would make it, and the back key.
    void (*afterwards)(FaultTableTest&, bool failed);
};

// Found by gtest through the argument's namespace; without it a failing cell would print the row
// as raw bytes.
void PrintTo(const Endpoint& endpoint, std::ostream* out) {
    *out << endpoint.name;
}

// Puts the game scene behind the proxy and gives the rows their vocabulary: pressing buttons,
// waiting for requests and counting what came of them. The rows are plain functions, so what they
// share lives here or in the app object.
class FaultTableTest : public scenetest::GameSceneTest,
                       public ::testing::WithParamInterface<std::tuple<Endpoint, Fault>> {
public:
    void SetUp() override {
        // Before the scene: its main menu polls as it is built.
        game::OnlineConfig::set(proxy.base(), proxy.base());
        // The client is shared by the whole process, so these limits outlast the cell unless
        // TearDown puts the defaults back.
        engine::HttpClient& client = engine::HttpClient::getInstance();
        client.setConnectTimeout(kTimeout);
        client.setTimeout(kTimeout);
        client.setMaxBodySize(kBodyLimit);
        // Both badge polls answer 1, so both badges are lit before a fault is set and a change to
        // either can be seen.
        stub.answer("/quillnest/notify.php", 200, R"({"notify":1})");
        stub.answer("/quillnest/worldrace/notify.php", 200, R"({"notify":1})");
        stub.answer("/quillnest/getpkinfo.php", 200,
                    R"({"id":"rival-id","name":"Rival","hero":2,"level":3,"score":4,"tollgate":2})");
        stub.answer("/quillnest/worldrace/getpkinfo.php", 200,
                    R"({"online":1,"id":"racer","name":"Racer","region":1,"heroId":2,"level":3,"score":4})");
        stub.answer("/service/filtername.php", 200, R"({"retcode":0,"data":{"name":"Clean"}})");
        keepDecodedArt = true;
        // Builds the scene, so the addresses, limits and stub answers above have to be in place by
        // now.
        GameSceneTest::SetUp();
        proxy.setHugeBytes(kBodyLimit);
        proxy.setDrip(40, std::chrono::milliseconds(25)); // a second in all, past the time-out
        UserDefault::saveBoolCf(Keys::TAG_NEED_HELP, false);
        UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, kCoins);
        UserDefault::saveIntCf(Keys::KEY_HERO_LV, 3);
        UserDefault::saveDataByKeyValue(Keys::KEY_NAME, "Old Name");
        // The value -1 means that no report is pending; a pending one is stored as its full
        // address.
        UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, "-1");
        recorder = new screentest::NotificationRecorder();
        recorder->listen({game::notify::kPvpInitFail, game::notify::kPvpPlay, game::notify::kExitInfo});
    }
    void TearDown() override {
        // Waits for open requests first, so that no reply arrives while the scene is being taken
        // down. Should the assertion inside fail, it leaves only settle, and the limits below are
        // still restored.
        settle();
        recorder->release();
        engine::HttpClient& client = engine::HttpClient::getInstance();
        client.setConnectTimeout(engine::HttpClient::kDefaultConnectTimeout);
        client.setTimeout(engine::HttpClient::kDefaultTimeout);
        client.setMaxBodySize(engine::HttpClient::kDefaultMaxBodySize);
        GameSceneTest::TearDown();
    }

    const Endpoint& endpoint() const { return std::get<0>(GetParam()); }
    Fault fault() const { return std::get<1>(GetParam()); }

    // Frames (in real time) until every request sent has had its reply handled, at most 10 s.
    void settle() {
        engine::HttpClient& client = engine::HttpClient::getInstance();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Time-outs run in real time and replies are handled in frames, so each turn needs both a
        // frame and a short sleep.
        while (client.outstandingCount() > 0 && std::chrono::steady_clock::now() < end) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Ends this helper only. The test body asks HasFatalFailure after each stage to stop the
        // cell.
        ASSERT_EQ(client.outstandingCount(), 0u) << "a request outlived every time-out";
        // One more frame, so the scene can act on what the last reply changed.
        frames(1);
    }
    // Counts 60 frames to the second and rounds a part frame up: 0.51 s is 30.6 frames and gives
    // 31, while 1.5 s gives exactly 90.
    void seconds(float duration) { frames(static_cast<int>(duration * 60.0f + 0.999f)); }
    // Frames until the proxy has seen count requests for path in all, at most 10 s.
    bool awaitRequests(const std::string& path, std::size_t count) {
        // The count covers the whole cell, not just the time since the call. A caller passes
        // either an absolute total, such as 2 for a second poll, or an earlier reading plus one.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (received(path) < count && std::chrono::steady_clock::now() < end) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Reports a time-out as false instead of asserting, so the caller decides whether the cell
        // can go on.
        return received(path) >= count;
    }
    // Counts what arrived at the proxy, spoilt or not; forwarded below counts what went on to the
    // stub.
    std::size_t received(const std::string& path) const { return countPrefix(proxy.received(), path); }
    std::size_t forwarded(const std::string& path) const { return countPrefix(proxy.forwarded(), path); }
    // All but the race's live exchange, which goes on beside the reports.
    std::size_t reportsReceived() const {
        // Badge polls are in this number too, so only the difference between two readings says
        // anything about reports. endRound uses it that way.
        return proxy.received().size() - received("/quillnest/worldrace/progress.php");
    }

    MainLayer* menu() const {
        // A missing child stays null through the cast, so null means the menu is not up. It is
        // looked up afresh on each call, because the scene removes and rebuilds its screens during
        // a cell.
        return dynamic_cast<MainLayer*>(scene->getChildByTag(GameScene::kMainLayerTag));
    }
    game::ResultLayer* result() const {
        return dynamic_cast<game::ResultLayer*>(scene->getChildByTag(GameScene::kResultLayerTag));
    }
    game::PlayerInfoLayer* profile() const {
        // Searched by type among the scene's children, where the menu and the result screen are
        // found by tag.
        for (engine::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<game::PlayerInfoLayer*>(child)) return layer;
        return nullptr;
    }
    engine::Node* radar() const { return menu() ? menu()->getChildByTag(MainLayer::kRaceRadarTag) : nullptr; }

    void tapNode(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        // The centre is given in the node's own coordinates and converted to world space, so the
        // tap lands wherever the parents have moved it.
        tapAt(node->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    void pressMenu(int tag) {
        ASSERT_NE(menu(), nullptr);
        // Adds no frames after the tap, unlike the two helpers below; the callers run as many as
        // their screen needs.
        tapNode(menu()->getChildByTag(MainLayer::kMenuTag)->getChildByTag(tag));
    }
    void pressDialog(engine::Node* dialog, int tag) {
        ASSERT_NE(dialog, nullptr);
        tapNode(dialog->getChildByTag(game::RaceDialogLayer::kPanelTag)
                    ->getChildByTag(game::RaceDialogLayer::kMenuTag)
                    ->getChildByTag(tag));
        frames(15); // the button's darkening, then its action
    }
    void pressProfile(int tag) {
        ASSERT_NE(profile(), nullptr);
        tapNode(profile()
                    ->getChildByTag(game::PlayerInfoLayer::kBackgroundTag)
                    ->getChildByTag(game::PlayerInfoLayer::kMenuTag)
                    ->getChildByTag(tag));
        frames(15);
    }
    void back() {
        // Goes through the engine's keypad dispatcher, so whichever layer currently handles the
        // key gets it, and a dialog left open would show up as a wrong reaction.
        director->getKeypadDispatcher()->dispatchBackClicked();
        frames(1);
    }
    int posted(const std::string& name) const {
        // Counts from SetUp on. The log and the host's calls, by contrast, are emptied just before
        // the request is sent.
        return static_cast<int>(std::count(recorder->posted.begin(), recorder->posted.end(), name));
    }
    bool waiting() const { return scene->getChildByTag(game::WaitIndicator::kBackTag) != nullptr; }
    // The default of -1 keeps a missing entry from passing for a balance.
    int coins() const { return UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, -1); }
    int loggedStartingWith(const std::string& start) const {
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [&start](const std::string& l) { return l.rfind(start, 0) == 0; }));
    }

    // The menu with its first polls answered.
    void menuSettled() {
        // The frames give the menu time to send its polls. With nothing outstanding yet, settle
        // would return without having waited for them.
        frames(10);
        settle();
        ASSERT_NE(menu(), nullptr);
    }
    // A round of the given online mode up to the moment it ends.
    void roundOf(bool duel, bool revenge, bool race) {
        menuSettled();
        // Filled in by hand, as no lookup has run. The result screen's reports are built for a
        // round against this opponent.
        app->strEnemyDeviceID = "foe";
        app->strEnemyName = "Foe";
        app->iEnemyLevel = 4;
        app->iEnemyScore = 1;
        app->iEnemyTollgate = 2;
        app->iEnemyRegion = 1;
        app->iIncrementId = 11;
        app->iWorldRaceType = 1;
        // A computer opponent: the race's live exchange with a partner has tests of its own.
        app->iEnemyIsNPC = 1;
        // An online round sets one of the three flags; with all three false it is a plain round,
        // which sends no reports.
        app->bInPVP = duel;
        app->bInRevenge = revenge;
        app->bInVS = race;
        // The round is started directly and not from a menu button, so the menu has to be taken
        // away here.
        scene->removeChildByTag(GameScene::kMainLayerTag);
        startNormalRound();
        waitForRound();
        ASSERT_TRUE(scene->isRoundRunning());
    }
    // Ends the round; the result screen enters and its worker hands over the reports (count of them).
    void endRound(std::size_t reports) {
        // Read before the round ends, so that reports sent while the result screen enters are
        // counted as well.
        const std::size_t before = reportsReceived();
        scene->gameover();
        // A little over two seconds at 60 frames each.
        frames(121);
        ASSERT_NE(result(), nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reportsReceived() < before + reports && std::chrono::steady_clock::now() < end) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Equality, so a surplus report fails as well as a missing one. With a count of 0 the loop
        // ends at once and this checks that nothing was sent.
        ASSERT_EQ(reportsReceived(), before + reports);
        // The reports have reached the proxy by now, but a spoilt one may still be running into
        // its time-out.
        settle();
    }
    // The result screen's back key leads home to a menu that answers its own back key.
    void homeByBackKey() {
        back();
        // A second for the change of screens; the settle after it waits for the polls of the newly
        // built menu.
        frames(60);
        settle();
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(result(), nullptr);
        EXPECT_TRUE(app->bInMain);
        quitsByBackKey();
    }
    void quitsByBackKey() {
        // Compared as a difference, so quit requests made earlier in the cell do not matter.
        const int before = hostCount("toQuitGame");
        back();
        EXPECT_EQ(hostCount("toQuitGame"), before + 1) << "the bare menu's back key asks to quit";
    }

    // Has to stay above the proxy, whose initialiser asks the stub for its address. Members are
    // destroyed in reverse order, so the proxy also goes first.
    testsupport::LoopbackStub stub;
    testsupport::FaultProxy proxy{stub.base()};
    screentest::NotificationRecorder* recorder = nullptr;

private:
    static std::size_t countPrefix(const std::vector<std::string>& targets, const std::string& path) {
        return static_cast<std::size_t>(std::count_if(
            targets.begin(), targets.end(), [&path](const std::string& t) { return t.rfind(path, 0) == 0; }));
    }
};

// ---- endpoints 1 and 2: the badges ----

engine::Sprite* badge(FaultTableTest& t, bool race) {
    return race ? t.menu()->getRaceBadge() : t.menu()->getMsgBadge();
}
// The flag is a template argument because the table holds plain function pointers, which cannot
// carry a value with them.
template <bool Race> void badgeLit(FaultTableTest& t) {
    t.menuSettled();
    ASSERT_TRUE(badge(t, Race)->isVisible()) << "lit by the first poll";
}
const char* badgePath(bool race) {
    return race ? "/quillnest/worldrace/notify.php" : "/quillnest/notify.php";
}
void pollBadges(FaultTableTest& t) {
    // One notification serves both badge rows, since it makes the menu ask for both badges again.
    engine::NotificationCenter::getInstance()->postNotification(game::notify::kUpdateCheckMsg);
    t.settle();
}
// The server would now hide the badge: only a reply that was not taken leaves it lit.
template <bool Race> void pollBadgesNowUnlit(FaultTableTest& t) {
    t.stub.answer(badgePath(Race), 200, R"({"notify":0})");
    pollBadges(t);
}
template <bool Race> void badgeUnchanged(FaultTableTest& t) {
    EXPECT_TRUE(badge(t, Race)->isVisible());
    // The other badge's request was not spoilt and its stub answer is still 1, so it has to stay
    // lit in either outcome.
    EXPECT_TRUE(badge(t, !Race)->isVisible());
}
template <bool Race> void badgeHidden(FaultTableTest& t) {
    EXPECT_FALSE(badge(t, Race)->isVisible()) << "no \"notify\" reads as 0";
    EXPECT_TRUE(badge(t, !Race)->isVisible());
}
template <bool Race> void badgeAgain(FaultTableTest& t, bool) {
    t.stub.answer(badgePath(Race), 200, R"({"notify":1})");
    // After a failed poll the badge is still lit, so it is put out by hand; otherwise the last
    // check would pass without any reply having been taken.
    badge(t, Race)->setVisible(false);
    pollBadges(t);
    EXPECT_TRUE(badge(t, Race)->isVisible());
    t.quitsByBackKey();
}

// ---- endpoint 3: the duel's opponent ----

void duelMenu(FaultTableTest& t) {
    t.menuSettled();
    // A marker that neither the defaults (test) nor the stub's answer (Rival) would leave in
    // place, so finding it later proves that no reply was taken over.
    t.app->strEnemyName = "before";
}
void pressVersus(FaultTableTest& t) {
    t.pressMenu(MainLayer::kVersusTag);
    // The lookup may start some frames after the tap. Settling before it is out would find nothing
    // outstanding and return too early.
    for (int i = 0; i < 60 && !t.app->bInInitInfo; ++i)
        t.frames(1);
    t.settle();
}
void duelGivenUp(FaultTableTest& t) {
    EXPECT_EQ(t.hostCount("doReactiveToast " + game::ScreenParts::text("pklianwan")), 1);
    EXPECT_FALSE(t.waiting());
    EXPECT_FALSE(t.app->bInInitInfo);
    // Giving up is announced once and the start is not announced at all, so the two outcomes
    // cannot both have happened.
    EXPECT_EQ(t.posted(game::notify::kPvpInitFail), 1);
    EXPECT_EQ(t.posted(game::notify::kPvpPlay), 0);
    EXPECT_FALSE(t.app->bInPVP);
    EXPECT_EQ(t.app->strEnemyName, "before");
    ASSERT_NE(t.menu(), nullptr);
    // The menu ignores presses while it is not armed, so a failure has to arm it again for the
    // player to retry.
    EXPECT_TRUE(t.menu()->isClickArmed());
    EXPECT_FALSE(t.menu()->isStarting());
}
void duelWithDefaults(FaultTableTest& t) {
    EXPECT_EQ(t.hostCount("doReactiveToast " + game::ScreenParts::text("pklianwan")), 0);
    EXPECT_FALSE(t.waiting());
    // With no keys in the reply each field falls back to its default, and the duel goes ahead
    // against that opponent.
    EXPECT_EQ(t.app->strEnemyName, "test");
    EXPECT_EQ(t.app->strEnemyDeviceID, game::ServerReplies::kDefaultDuelId);
    EXPECT_EQ(t.app->iEnemyScore, 1);
    EXPECT_EQ(t.app->iEnemyTollgate, 1);
    EXPECT_TRUE(t.app->bInPVP);
    EXPECT_NE(t.scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
}
void duelAgain(FaultTableTest& t, bool failed) {
    // After an unreadable reply the intro is showing and has to be left first; after a failure the
    // menu is still up and can be used directly.
    if (!failed) {
        // The intro's back key leads home once it has slid in.
        t.frames(30);
        t.back();
        t.frames(60);
        ASSERT_NE(t.menu(), nullptr);
        EXPECT_EQ(t.scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
        t.frames(30);
    }
    t.quitsByBackKey();
    pressVersus(t);
    EXPECT_EQ(t.app->strEnemyName, "Rival");
    EXPECT_NE(t.scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
}

// The same lookup from the duel's result screen (its replay button): a failure leaves the player there.
void duelResult(FaultTableTest& t) {
    t.roundOf(true, false, false);
    // A duel sends two reports, the score news and the defence record.
    t.endRound(2);
    t.frames(30); // the versus entrance
    // Set only now, since roundOf wrote Foe here and the reports of the round used the opponent's
    // data.
    t.app->strEnemyName = "before";
}
void pressReplay(FaultTableTest& t) {
    ASSERT_NE(t.result(), nullptr);
    t.tapNode(
        t.result()->getChildByTag(game::ResultLayer::kMenuTag)->getChildByTag(game::ResultLayer::kReplayTag));
    for (int i = 0; i < 60 && !t.app->bInInitInfo; ++i)
        t.frames(1);
    t.settle();
}
void resultKeptAfterLookup(FaultTableTest& t) {
    EXPECT_EQ(t.hostCount("doReactiveToast " + game::ScreenParts::text("pklianwan")), 1);
    EXPECT_FALSE(t.app->bInInitInfo);
    EXPECT_EQ(t.app->strEnemyName, "before");
    // The result screen must survive the failure, because replayAgain presses the same button on
    // it.
    EXPECT_NE(t.result(), nullptr);
    EXPECT_EQ(t.scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
}
void introFromResult(FaultTableTest& t) {
    EXPECT_EQ(t.app->strEnemyName, "test");
    EXPECT_EQ(t.result(), nullptr);
    EXPECT_NE(t.scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
}
void replayAgain(FaultTableTest& t, bool failed) {
    if (!failed) {
        t.frames(30);
        t.back();
        t.frames(60);
        ASSERT_NE(t.menu(), nullptr);
        t.frames(30);
        t.quitsByBackKey();
        return;
    }
    // With the fault gone the stub's own answer arrives, so the name has to be Rival and not the
    // default.
    pressReplay(t);
    EXPECT_EQ(t.app->strEnemyName, "Rival");
    EXPECT_NE(t.scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
}

// ---- endpoint 4: the race's matchmaking ----

constexpr const char* kRacePollPath = "/quillnest/worldrace/getpkinfo.php";

void raceMenu(FaultTableTest& t) {
    t.menuSettled();
    // Set directly in place of the menu steps that would lead to the radar.
    t.app->bInVS = true;
    t.app->iWorldRaceType = 1;
    t.app->iLeiDaFrom = 1;
}
void openRadar(FaultTableTest& t) {
    const std::size_t before = t.received(kRacePollPath);
    // Only a flag: the frames run by awaitRequests are what let the game notice it and open the
    // radar.
    t.app->bGoLeiDaMain = true;
    ASSERT_TRUE(t.awaitRequests(kRacePollPath, before + 1));
    // Polls are a second apart, so there is a gap with nothing outstanding in which this can
    // return.
    t.settle();
}
engine::Node* warning(FaultTableTest& t) {
    // Null without a radar as well as without a warning, which is why the checks that expect no
    // warning first assert that the radar exists.
    return t.radar() ? t.radar()->getChildByTag(game::ShowLeiDaLayer::kWarningTag) : nullptr;
}
void raceWarned(FaultTableTest& t) {
    ASSERT_NE(t.radar(), nullptr);
    EXPECT_NE(warning(t), nullptr);
    EXPECT_FALSE(t.app->bVSMatched);
    // Longer than the one second between polls, so polling that had gone on would have raised the
    // count to 2.
    t.seconds(1.5f);
    EXPECT_EQ(t.received(kRacePollPath), 1u) << "polling stops";
    EXPECT_EQ(t.coins(), kCoins);
}
void racePollsOn(FaultTableTest& t) {
    ASSERT_NE(t.radar(), nullptr);
    EXPECT_EQ(warning(t), nullptr);
    EXPECT_FALSE(t.app->bVSMatched);
    // The fault is still set here, so the second poll is spoilt too and the radar has to bear it
    // repeatedly.
    EXPECT_TRUE(t.awaitRequests(kRacePollPath, 2)) << "no opponent yet: the next poll a second later";
    t.settle();
    EXPECT_EQ(t.coins(), kCoins);
}
void raceAgain(FaultTableTest& t, bool failed) {
    if (!failed) {
        t.back();
        EXPECT_EQ(t.radar(), nullptr) << "the back key closes the radar";
        // A poll may still have been out when the radar closed, and its reply must find nothing to
        // upset.
        t.settle();
        t.quitsByBackKey();
        return;
    }
    // Retry: a new radar finds the opponent, the countdown takes the fee once and the race starts.
    t.pressDialog(warning(t), game::RaceDialogLayer::kOkTag);
    // The total of 2 is the spoilt poll plus the first one of the new radar.
    EXPECT_TRUE(t.awaitRequests(kRacePollPath, 2));
    t.settle();
    // Allows up to 600 frames, ten seconds, for the countdown before the round must be running.
    for (int i = 0; i < 600 && !t.scene->isRoundRunning(); ++i)
        t.frames(1);
    EXPECT_TRUE(t.scene->isRoundRunning());
    EXPECT_EQ(t.app->strEnemyName, "Racer");
    // The fee is 5, so 37 becomes 32. The further 60 frames and the second check show that it is
    // not taken again once the round runs.
    EXPECT_EQ(t.coins(), kCoins - 5);
    t.frames(60);
    EXPECT_EQ(t.coins(), kCoins - 5);
}

// ---- endpoints 5 to 8: the result screen's reports ----

constexpr const char* kRaceReportPath = "/quillnest/worldrace/setpkinfo.php";
// Arrays and not pointers like their neighbours, because they serve as template arguments, and
// those may not point to a string literal.
constexpr char kNewsPath[] = "/quillnest/setusernews.php";
constexpr char kDefencePath[] = "/quillnest/defend.php";
constexpr const char* kRevengePath = "/quillnest/enemy.php";

void raceRound(FaultTableTest& t) {
    t.roundOf(false, false, true);
}
void duelRound(FaultTableTest& t) {
    t.roundOf(true, false, false);
}
void revengeRound(FaultTableTest& t) {
    t.roundOf(false, true, false);
}
void endRaceRound(FaultTableTest& t) {
    t.endRound(1);
}
void endDuelRound(FaultTableTest& t) {
    // Also closes the revenge round, which sends two reports as well: the score news and the
    // revenge report.
    t.endRound(2);
}

engine::Node* resubmit(FaultTableTest& t) {
    // The offer to send the race report again; null when the screen does not show it.
    return t.result()->getChildByTag(game::ResultLayer::kRaceResubmitTag);
}
void resubmitOffered(FaultTableTest& t) {
    EXPECT_NE(resubmit(t), nullptr);
    EXPECT_EQ(t.coins(), kCoins);
}
void raceReportTaken(FaultTableTest& t) {
    // A reply of status 200 counts as delivered even if its body cannot be read, so nothing is
    // offered again.
    EXPECT_EQ(resubmit(t), nullptr);
    EXPECT_EQ(t.coins(), kCoins);
}
void raceReportAgain(FaultTableTest& t, bool failed) {
    if (failed) {
        // Taken as a base, so the check below holds whether or not the spoilt request had been
        // passed on to the server.
        const std::size_t reached = t.forwarded(kRaceReportPath);
        t.pressDialog(resubmit(t), game::RaceDialogLayer::kOkTag);
        EXPECT_TRUE(t.awaitRequests(kRaceReportPath, 2));
        t.settle();
        EXPECT_EQ(resubmit(t), nullptr);
        EXPECT_EQ(t.forwarded(kRaceReportPath), reached + 1) << "the resubmitted report reached the server";
    }
    t.homeByBackKey();
}

// The other report of the same screen still reached the server, and nothing but the log saw the fault.
template <const char* Other> void loggedOnly(FaultTableTest& t) {
    EXPECT_EQ(t.forwarded(Other), 1u);
    // At least one line, as the number is not fixed; takenAsSent, by contrast, demands none.
    EXPECT_GE(t.loggedStartingWith("error buffer: "), 1);
    EXPECT_EQ(resubmit(t), nullptr);
    EXPECT_EQ(t.hostCount("doReactiveToast " + game::ScreenParts::text("pklianwan")), 0);
    EXPECT_EQ(t.coins(), kCoins);
}
template <const char* Other> void takenAsSent(FaultTableTest& t) {
    EXPECT_EQ(t.forwarded(Other), 1u);
    EXPECT_EQ(t.loggedStartingWith("error buffer: "), 0);
    EXPECT_EQ(resubmit(t), nullptr);
    EXPECT_EQ(t.coins(), kCoins);
}
void reportsAgain(FaultTableTest& t, bool) {
    t.homeByBackKey();
}

std::string pendingReport() {
    return UserDefault::getStrCfgByKey(Keys::KEY_TIJIAO);
}
// A 4xx answer is final: the revenge report is dropped and the player told so, once.
bool refused(const FaultTableTest& t) {
    return t.fault() == Fault::NotFound;
}
int refusedToasts(FaultTableTest& t) {
    return t.hostCount("doReactiveToast " + game::ScreenParts::text("report_rejected"));
}
void revengeKept(FaultTableTest& t) {
    // The revenge report is the later of the two, so the last target the proxy saw is the one that
    // should have been stored.
    const std::vector<std::string> sent = t.proxy.received();
    ASSERT_EQ(sent.back().rfind(kRevengePath, 0), 0u);
    if (refused(t)) {
        EXPECT_EQ(pendingReport(), "-1");
        EXPECT_EQ(refusedToasts(t), 1);
    } else {
        // The proxy records targets without the host, so its base is put in front to rebuild the
        // full address.
        EXPECT_EQ(pendingReport(), t.proxy.base() + sent.back()) << "the address as it was sent";
        EXPECT_EQ(refusedToasts(t), 0);
    }
    // The score news of the same screen was not spoilt, so the checks for an untouched second
    // report apply here too.
    loggedOnly<kNewsPath>(t);
}
void revengeSettled(FaultTableTest& t) {
    EXPECT_EQ(pendingReport(), "-1");
    EXPECT_EQ(t.forwarded(kNewsPath), 1u);
}
// The host says yes to the message page, over the main menu or a result screen: a pending report goes
// first, the page once it was taken.
template <bool OnResult> void askForMessages(FaultTableTest& t) {
    (OnResult ? t.app->bResultMsgBoxArg : t.app->bGameMsgBoxArg) = true;
    (OnResult ? t.app->bOpenResultMsgBox : t.app->bOpenGameMsgBox) = true;
    // This frame lets the game see the flags and send a pending report; settle waits for the
    // answer, and the 0.6 s, 36 frames, let the page open.
    t.frames(1);
    t.settle();
    t.seconds(0.6f);
}
template <bool OnResult> std::string messagePage() {
    // The number passed to the host tells the two callers apart: 1 for the result screen, 0 for
    // the menu.
    return OnResult ? "doOpenMessage 1" : "doOpenMessage 0";
}
void revengeResentLater(FaultTableTest& t, bool failed) {
    t.homeByBackKey();
    if (!failed) return;
    // Set again for the resend from the menu, as pendingReportStored does for its menu variant.
    t.app->bInRevenge = true;
    const std::size_t reached = t.forwarded(kRevengePath);
    askForMessages<false>(t);
    EXPECT_EQ(pendingReport(), "-1");
    // After a 404 the report has already been dropped, so asking for the page sends nothing more;
    // after other failures exactly one resend goes out.
    EXPECT_EQ(t.forwarded(kRevengePath), reached + (refused(t) ? 0 : 1))
        << "a kept report reached the server";
    EXPECT_EQ(t.hostCount("doOpenMessage 0"), 1);
}

// ---- endpoint 8 again: the pending report resent from the main menu or a result screen ----

template <bool OnResult> void pendingReportStored(FaultTableTest& t) {
    if (OnResult) {
        // A plain round, so the result screen has no reports of its own and the stored one is all
        // that can be sent.
        t.roundOf(false, false, false);
        t.endRound(0);
    } else {
        t.menuSettled();
        t.app->bInRevenge = true;
    }
    // Stored last, after the round or the first polls, and with the proxy's address in front so
    // that the resend can be spoilt.
    UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO,
                                    (t.proxy.base() + kRevengePath + kPendingQuery).c_str());
}
template <bool OnResult> void resendKept(FaultTableTest& t) {
    if (OnResult) {
        EXPECT_NE(t.result(), nullptr);
    } else {
        EXPECT_EQ(t.loggedStartingWith("response failed"), 1);
    }
    if (refused(t)) {
        EXPECT_EQ(pendingReport(), "-1");
        EXPECT_EQ(refusedToasts(t), 1);
        // A refused report is no longer pending, so there is nothing left for the page to wait
        // for.
        EXPECT_EQ(t.hostCount(messagePage<OnResult>()), 1) << "the page opens all the same";
        return;
    }
    // Kept exactly as stored, so the next attempt sends the same report.
    EXPECT_EQ(pendingReport(), t.proxy.base() + kRevengePath + kPendingQuery);
    EXPECT_EQ(t.hostCount(messagePage<OnResult>()), 0) << "the page waits for the report";
    EXPECT_EQ(t.hostCount("doReactiveToast " + game::ScreenParts::text("pklianwan")), 1)
        << "the player is told";
}
template <bool OnResult> void resendTaken(FaultTableTest& t) {
    EXPECT_EQ(pendingReport(), "-1");
    EXPECT_EQ(t.hostCount(messagePage<OnResult>()), 1);
}
template <bool OnResult> void resendAgain(FaultTableTest& t, bool failed) {
    if (failed && refused(t)) {
        // Nothing is pending any more: the page opens at once, sending nothing.
        const std::size_t reached = t.forwarded(kRevengePath);
        askForMessages<OnResult>(t);
        // Two in all: one page after the refusal, while the fault was set, and one now.
        EXPECT_EQ(t.hostCount(messagePage<OnResult>()), 2);
        EXPECT_EQ(t.forwarded(kRevengePath), reached);
        EXPECT_EQ(refusedToasts(t), 1);
    } else if (failed) {
        const std::size_t reached = t.forwarded(kRevengePath);
        askForMessages<OnResult>(t);
        // Expects a single page in all, which also shows that none was opened while the report was
        // failing.
        resendTaken<OnResult>(t);
        EXPECT_EQ(t.forwarded(kRevengePath), reached + 1);
    }
    if (OnResult) {
        t.homeByBackKey();
    } else {
        t.quitsByBackKey();
    }
}

// ---- endpoint 9: the name filter ----

void typingANewName(FaultTableTest& t) {
    t.menuSettled();
    t.pressMenu(MainLayer::kProfileTag);
    t.frames(20);
    t.pressProfile(game::PlayerInfoLayer::kChangeTag);
    // Goes in through the text dispatcher, as keyboard input would. The text differs from both the
    // old name and the filter's answer, so a wrongly kept entry can be recognised.
    engine::TextInputDispatcher::getInstance().insertText("New");
}
void confirmName(FaultTableTest& t) {
    t.pressProfile(game::PlayerInfoLayer::kConfirmTag);
    t.settle();
}
void viewing(FaultTableTest& t, const std::string& name) {
    game::PlayerInfoLayer* layer = t.profile();
    ASSERT_NE(layer, nullptr);
    // The field and the stored name have to agree, and the buttons have to be back from editing to
    // viewing: change shown, confirm hidden.
    EXPECT_EQ(layer->getEditBox()->getText(), name);
    EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), name);
    engine::Node* buttons = layer->getChildByTag(game::PlayerInfoLayer::kBackgroundTag)
                                ->getChildByTag(game::PlayerInfoLayer::kMenuTag);
    EXPECT_TRUE(buttons->getChildByTag(game::PlayerInfoLayer::kChangeTag)->isVisible());
    EXPECT_FALSE(buttons->getChildByTag(game::PlayerInfoLayer::kConfirmTag)->isVisible());
}
int filterToasts(FaultTableTest& t) {
    std::string text = game::ScreenParts::text("worldrace_des");
    // The text holds a line break as two characters, a backslash and an n, and the toast shows a
    // real one. Each pair is replaced by a single newline, so the search goes on one place
    // further.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return t.hostCount("doReactiveToast " + text);
}
void oldNameWithToast(FaultTableTest& t) {
    EXPECT_EQ(filterToasts(t), 1);
    viewing(t, "Old Name");
}
void oldNameKept(FaultTableTest& t) {
    // An unreadable reply brings no name, so the old one stays, but without the toast that a
    // failed exchange shows.
    EXPECT_EQ(filterToasts(t), 0);
    viewing(t, "Old Name");
}
void nameAgain(FaultTableTest& t, bool) {
    t.pressProfile(game::PlayerInfoLayer::kChangeTag);
    engine::TextInputDispatcher::getInstance().insertText("New");
    confirmName(t);
    // The name taken over is the one the filter returned, not the New that was typed.
    viewing(t, "Clean");
    t.back();
    EXPECT_EQ(t.profile(), nullptr);
    EXPECT_EQ(t.posted(game::notify::kExitInfo), 1);
    t.frames(2);
    EXPECT_TRUE(t.menu()->isClickArmed());
    t.quitsByBackKey();
}

// Fields go by position, and the functions up to unreadable share one signature, so the compiler
// would not notice two of them swapped. The order is arrange, send, failed, unreadable,
// afterwards.
const Endpoint kEndpoints[] = {
    {"MessageBadge", badgePath(false), badgeLit<false>, pollBadgesNowUnlit<false>, badgeUnchanged<false>,
     badgeHidden<false>, badgeAgain<false>},
    {"RaceBadge", badgePath(true), badgeLit<true>, pollBadgesNowUnlit<true>, badgeUnchanged<true>,
     badgeHidden<true>, badgeAgain<true>},
    {"DuelLookup", "/quillnest/getpkinfo.php", duelMenu, pressVersus, duelGivenUp, duelWithDefaults,
     duelAgain},
    {"DuelLookupFromResult", "/quillnest/getpkinfo.php", duelResult, pressReplay, resultKeptAfterLookup,
     introFromResult, replayAgain},
    {"RacePoll", kRacePollPath, raceMenu, openRadar, raceWarned, racePollsOn, raceAgain},
    {"RaceReport", kRaceReportPath, raceRound, endRaceRound, resubmitOffered, raceReportTaken,
     raceReportAgain},
    {"ScoreNews", kNewsPath, duelRound, endDuelRound, loggedOnly<kDefencePath>, takenAsSent<kDefencePath>,
     reportsAgain},
    {"DefenceRecord", kDefencePath, duelRound, endDuelRound, loggedOnly<kNewsPath>, takenAsSent<kNewsPath>,
     reportsAgain},
    {"RevengeReport", kRevengePath, revengeRound, endDuelRound, revengeKept, revengeSettled,
     revengeResentLater},
    {"RevengeResend", kRevengePath, pendingReportStored<false>, askForMessages<false>, resendKept<false>,
     resendTaken<false>, resendAgain<false>},
    {"RevengeResendFromResult", kRevengePath, pendingReportStored<true>, askForMessages<true>,
     resendKept<true>, resendTaken<true>, resendAgain<true>},
    {"NameFilter", "/service/filtername.php", typingANewName, confirmName, oldNameWithToast, oldNameKept,
     nameAgain},
};

TEST_P(FaultTableTest, EachFaultGivesTheEndpointsOutcomeAndTheScreenStaysUsable) {
    const Endpoint& row = endpoint();
    row.arrange(*this);
    // An assertion that fails inside a row's function only leaves that function, so the cell has
    // to be stopped here.
    if (HasFatalFailure()) return;
    // Set after arrange, so the path's earlier requests, such as the first badge polls, went
    // through unspoilt.
    proxy.setFault(row.path, fault());
    // Emptied together with the host's calls, so the exact counts in the outcome checks start with
    // the request under test.
    log.clear();
    host.calls.clear();
    row.send(*this);
    if (HasFatalFailure()) return;
    EXPECT_GE(received(row.path), 1u) << "the request went out";
    EXPECT_EQ(proxy.decoyRequests(), 0u) << "a redirect is not followed";
    EXPECT_FALSE(waiting()) << "no indicator is left turning";
    // Sorts the faults into the two outcomes; afterwards is told which one it was, since they
    // leave different screens behind.
    const bool failed = testsupport::FaultProxy::failsTransfer(fault());
    (failed ? row.failed : row.unreadable)(*this);
    if (HasFatalFailure()) return;
    // Has to come before the last stage, whose repeated request must reach the stub.
    proxy.clearFaults();
    row.afterwards(*this, failed);
}

// Pairs each row with each fault, so a new row or a new fault adds its cells without further code.
INSTANTIATE_TEST_SUITE_P(Cells, FaultTableTest,
                         ::testing::Combine(::testing::ValuesIn(kEndpoints),
                                            ::testing::ValuesIn(testsupport::FaultProxy::kAllFaults)),
                         [](const auto& param) {
                             // Joins row and fault with an underscore; gtest needs the result to
                             // be unique and free of spaces and punctuation.
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    testsupport::FaultProxy::name(std::get<1>(param.param));
                         });

} // namespace
