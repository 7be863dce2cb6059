/*
 * Calls the static entries through which a host talks to the game and checks what they leave in
 * AppState. An AppState becomes the target of the entries by being constructed, so each test makes
 * its own and reads its fields afterwards. With none alive a request is logged and dropped, apart
 * from the sound switch, which lives in a static field. The last tests call from a second thread:
 * key and quit requests wait for the director's next step, and data is handed over by setting a
 * flag that the frame thread takes.
 */
#include "game/api/HostEntries.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDelegate.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "game/app/AppState.h"
#include "game/host/HostServices.h"
#include "tests/support/RecordingHost.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using game::AppState;
using game::HostEntries;

class HostEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record the revenge entries fetch from the host; kCases expects the same text in
        // strEnemyInfos.
        host.enemyInfos = "敵/dev-9/3/120/4/2/7";
        game::HostServices::install(&host);
    }
    void TearDown() override {
        game::HostServices::install(nullptr);
        // A static field that outlives every AppState, so it has to be put back by hand for the
        // tests that follow.
        AppState::iMusicEnable = 1;
    }
    testsupport::RecordingHost host;
};

// One call by name and its expected effect. The argument is passed for entries that take none as
// well, where 0 merely fills the place.
struct EntryCase {
    const char* name;
    int arg;
    // Checks the state after the entry ran; every other host field must have stayed as it was.
    bool (*expect)(const AppState&);
};

// The box argument is true for 1 and for nothing else: 2 gives false. The race type is 1 for an
// argument of 1 and 2 for the others tried, 0 and -5, so after a call it differs from its initial
// 0.
const EntryCase kCases[] = {
    {"openGameMessageBox", 1, [](const AppState& s) { return s.bOpenGameMsgBox && s.bGameMsgBoxArg; }},
    {"openGameMessageBox", 0, [](const AppState& s) { return s.bOpenGameMsgBox && !s.bGameMsgBoxArg; }},
    {"openGameMessageBox", 2, [](const AppState& s) { return s.bOpenGameMsgBox && !s.bGameMsgBoxArg; }},
    {"openResultMessageBox", 1, [](const AppState& s) { return s.bOpenResultMsgBox && s.bResultMsgBoxArg; }},
    {"openResultMessageBox", 0, [](const AppState& s) { return s.bOpenResultMsgBox && !s.bResultMsgBoxArg; }},
    {"goLeiDaV", 1, [](const AppState& s) { return s.bGoLeiDaMain && s.iWorldRaceType == 1; }},
    {"goLeiDaV", 0, [](const AppState& s) { return s.bGoLeiDaMain && s.iWorldRaceType == 2; }},
    {"reGoLeiDaV", 1, [](const AppState& s) { return s.bGoLeiDaResult && s.iWorldRaceType == 1; }},
    {"reGoLeiDaV", -5, [](const AppState& s) { return s.bGoLeiDaResult && s.iWorldRaceType == 2; }},
    {"goRevenge", 0,
     [](const AppState& s) { return s.bGoRevengeMain && s.strEnemyInfos.get() == "敵/dev-9/3/120/4/2/7"; }},
    {"reRevenge", 0,
     [](const AppState& s) { return s.bGoRevengeResult && s.strEnemyInfos.get() == "敵/dev-9/3/120/4/2/7"; }},
    {"checkVsMsg", 0, [](const AppState& s) { return s.bCheckVsMsg.load(); }},
    {"updateMessageTag", 0, [](const AppState& s) { return s.bUpdateMessageTag.load(); }},
    {"SavePic", 0, [](const AppState& s) { return s.bSavePic.load(); }},
    {"ShowAd", 0, [](const AppState& s) { return s.bShowAd.load(); }},
};

// How many host-written fields differ from their initial values.
int changedHostFields(const AppState& s) {
    // Flags start false, the race type 0 and the record empty, so each term adds 1 once its field
    // was written with another value. goLeiDaV with 1 gives 2, for the flag and the race type;
    // checkVsMsg gives 1. The sound switch is left out because it is not reset with a new state.
    return int(s.bOpenGameMsgBox) + int(s.bGameMsgBoxArg) + int(s.bOpenResultMsgBox) +
           int(s.bResultMsgBoxArg) + int(s.iWorldRaceType != 0) + int(s.bGoLeiDaMain) +
           int(s.bGoLeiDaResult) + int(!s.strEnemyInfos.get().empty()) + int(s.bGoRevengeMain) +
           int(s.bGoRevengeResult) + int(s.bCheckVsMsg) + int(s.bUpdateMessageTag) + int(s.bSavePic) +
           int(s.bShowAd);
}

TEST_F(HostEntriesTest, EachEntryStoresItsFlagAndData) {
    for (const EntryCase& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.arg));
        // A new state for every case, so the count of changed fields starts from zero.
        AppState state;
        ASSERT_TRUE(HostEntries::call(c.name, c.arg));
        EXPECT_TRUE(c.expect(state));
        // A flag alone, or a flag with its one data field (the revenge record, the race type, the box arg).
        EXPECT_LE(changedHostFields(state), 2);
    }
}

TEST_F(HostEntriesTest, RevengeAsksTheHostForTheOpponentOnce) {
    AppState state;
    // The entry fetches the opponent's record itself; the caller hands over nothing.
    HostEntries::goRevenge();
    EXPECT_EQ(host.count("getEnemyInfos"), 1);
}

TEST_F(HostEntriesTest, EntriesBeforeTheApplicationAreDroppedWithALogLine) {
    std::vector<std::string> lines;
    auto previous = engine::Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    HostEntries::checkVsMsg();
    HostEntries::goRevenge();
    // Put back before the assertions: a failing ASSERT leaves the test at once, and the sink would
    // then still refer to the dead local list.
    engine::Log::setSink(previous);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "host entry checkVsMsg before the application exists: ignored");
    // The missing application is noticed before the host is asked, so a dropped request costs no
    // call to it.
    EXPECT_EQ(host.count("getEnemyInfos"), 0);
    // Dropped means not queued either: a state made afterwards does not receive the earlier
    // request.
    AppState state;
    EXPECT_FALSE(state.bCheckVsMsg);
}

TEST_F(HostEntriesTest, SoundSwitchIsKeptEvenBeforeTheApplicationExists) {
    // No AppState exists yet. Making one on the next line must not set the switch back to 1.
    HostEntries::setMusicEnable(0);
    AppState state;
    EXPECT_EQ(AppState::iMusicEnable, 0);
    EXPECT_TRUE(HostEntries::call("setMusicEnable", 1));
    EXPECT_EQ(AppState::iMusicEnable, 1);
}

TEST_F(HostEntriesTest, CallByNameRejectsUnknownNamesAndMissingArguments) {
    AppState state;
    EXPECT_FALSE(HostEntries::call("noSuchEntry", 1));
    // An entry that needs an argument is refused without one and must leave its flag untouched,
    // while ShowAd, which takes none, accepts the same call.
    EXPECT_FALSE(HostEntries::call("goLeiDaV", std::nullopt));
    EXPECT_FALSE(state.bGoLeiDaMain);
    EXPECT_TRUE(HostEntries::call("ShowAd", std::nullopt));
}

} // namespace

namespace {

class BackCounter final : public engine::KeypadDelegate {
public:
    void keyBackClicked() override { ++count; }
    int count = 0;
};

TEST_F(HostEntriesTest, BackAndQuitFromAHostThreadActAtTheNextFrame) {
    {
        BackCounter counter;
        engine::Director* director = engine::Director::getInstance();
        director->getKeypadDispatcher()->addDelegate(&counter);
        // Joining at once means the entry has fully run before the count is read, so a count of 0
        // shows that it left a request and did not call the delegate from the host thread.
        std::thread([] { EXPECT_TRUE(HostEntries::call("backPressed", std::nullopt)); }).join();
        EXPECT_EQ(counter.count, 0);
        director->step(0);
        EXPECT_EQ(counter.count, 1);
        std::thread([] { EXPECT_TRUE(HostEntries::call("quitGame", std::nullopt)); }).join();
        EXPECT_FALSE(director->hasEnded());
        director->step(0);
        EXPECT_TRUE(director->hasEnded());
    }
    // The director has ended by now, so it is thrown away and the next user of getInstance() gets
    // a new one.
    engine::Director::destroyInstance();
}

// A host thread stores while the frame thread takes the requests up the way the screens do: flag first
// (acquire), then its data. Under the thread sanitizer a hand-over without that ordering fails here.
TEST_F(HostEntriesTest, AHostThreadsRequestsArriveWholeOnTheFrameThread) {
    AppState state;
    constexpr int kRounds = 200;
    // The host waits until the frame thread has read a round's data, not just cleared its flags: the
    // next round's store may otherwise land between the flag and the data read, which is no fault.
    std::atomic<int> boxesRead{0};
    std::atomic<int> racesRead{0};
    std::thread hostThread([&] {
        for (int i = 0; i < kRounds; ++i) {
            HostEntries::openGameMessageBox(i % 2);
            HostEntries::goLeiDaV(i % 2);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The counters hold finished rounds, so in round 0 the host waits until both are at
            // least 1. The deadline keeps a lost request from hanging the thread for good.
            while ((boxesRead.load() <= i || racesRead.load() <= i) && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
        }
    });
    int box = 0;
    int race = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((box < kRounds || race < kRounds) && std::chrono::steady_clock::now() < end) {
        // Takes and clears the flag in one step, so a request is handled once. The acquire makes
        // the data stored ahead of the flag visible, which is why the reads of that data can be
        // relaxed.
        if (state.bOpenGameMsgBox.exchange(false, std::memory_order_acquire)) {
            // box still holds the number of this round, as it goes up only afterwards. Round 3 was
            // sent with 3 % 2 = 1 and must read true; for the race the same round gives type 1,
            // and round 4 gives type 2.
            EXPECT_EQ(state.bGameMsgBoxArg.load(std::memory_order_relaxed), box % 2 == 1) << box;
            boxesRead.store(++box);
        }
        if (state.bGoLeiDaMain.exchange(false, std::memory_order_acquire)) {
            EXPECT_EQ(state.iWorldRaceType.load(std::memory_order_relaxed), race % 2 == 1 ? 1 : 2) << race;
            racesRead.store(++race);
        }
    }
    hostThread.join();
    EXPECT_EQ(box, kRounds);
    EXPECT_EQ(race, kRounds);
}

} // namespace
