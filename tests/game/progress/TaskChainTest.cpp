/*
 * Plays rounds against the task chain, a run of 100 tasks, and checks how it counts, completes,
 * advances and announces. The tests put a task in the shared state, feed in points and coins as a
 * round would, run the round-end check, then compare the state with the store. Two steps are kept
 * apart: checkRoundEnd decides whether the task is complete and leaves the index alone, while
 * initNextTask moves on to the next task. checkTasks, called with a scene, does both and returns
 * the wait for the banner, 0 if there is none.
 */
#include "game/progress/TaskChain.h"

#include "ProgressFixture.h"
#include "engine/base/Log.h"
#include "engine/io/Language.h"
#include "game/app/TaskTable.h"
#include "game/progress/TasksTipsLayer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using game::TaskChain;
using game::TaskTable;
using Keys = game::SettingsKeys;

// setMode() turns this into three flags, of which at most one is set. Normal clears them, so no
// flag survives from the round before.
enum class Mode { Normal, Duel, Revenge, Race };

// One round: its points (each scored through the score update), coins credited, the opponent's score,
// and what the task count and the check show at its end.
struct PlayedRound {
    Mode mode;
    int score;
    int enemy;
    int coins;
    // For the one-round kinds this is 0 after a round that misses the target: 29 of 30 leaves 0,
    // 30 of 30 leaves 30. For kind 6 it is a level, not an amount gained.
    int countAfter;
    bool complete;
};

// One task and the rounds played on it in order. The count carries over between rounds, so a
// round's countAfter can depend on those before it.
struct ChainCase {
    const char* name;
    // 1 points in total, 2 points in one round, 3 coins in total, 4 coins in one round, 5 rounds
    // played, 6 level, 7 duel wins, 8 winning margin of a duel, 9 duel wins in a row.
    int kind;
    // The task completes once the count is at least this: 32 of 30 passes, and a target of 0 or -1
    // is met by a count of 0.
    int total;
    int level; // stored before the rounds, for kind 6
    int exp;
    std::vector<PlayedRound> rounds;
};

class TaskChainTest : public progresstest::ProgressTest {
protected:
    // Writes the state and leaves the store alone, so a test that compares stored values has to
    // prepare those itself.
    void setTask(int index, int kind, int total, int count = 0) {
        state->iTaskIndex = index;
        state->iTaskType = kind;
        state->iTaskTotal = total;
        state->iTaskCurCount = count;
        state->arrTaskText = {"task"};
    }
    // Must run before the round is scored or checked: play() hands the chain just the state and
    // the player's score, so the mode and the opponent's score have to be in the state by then.
    void setMode(Mode mode, int enemy) {
        state->bInPVP = mode == Mode::Duel;
        state->bInRevenge = mode == Mode::Revenge;
        state->bInVS = mode == Mode::Race;
        state->iEnemyScore = enemy;
    }
    // Scores and credits as the game scene does during a round, then runs the round-end check.
    bool play(const PlayedRound& round) {
        setMode(round.mode, round.enemy);
        TaskChain::countScore(*state, 0); // the round's start shows 0, which is no point
        // countScore takes the running score, not an amount to add, and is called once per point:
        // 20 points are calls with 1 to 20, and they raise a points-in-total task by 20.
        for (int count = 1; count <= round.score; ++count)
            TaskChain::countScore(*state, count);
        for (int coin = 0; coin < round.coins; ++coin)
            TaskChain::countCoin(*state);
        // The final score is needed again here because some kinds are judged on the result: 15 to
        // 9 is a margin of 6 against a target of 5.
        return TaskChain::checkRoundEnd(*state, TaskChain::currentRound(*state, round.score));
    }
};

// Goes through kinds 1 to 9, then targets met exactly, missed by one, or not above 0, and two
// kinds outside that range. Rounds that a kind ignores sit between rounds that count, so a stray
// change shows in countAfter.
TEST_F(TaskChainTest, EachKindCountsByItsOwnRules) {
    // In the long streak row, two duel wins with a race between them give 2, the lost revenge
    // match changes nothing, the 5 to 5 draw sets 0 and the 6 to 5 win starts again at 1. In the
    // level rows, level 4 with 8 experience stays at 4 after a duel won by 1 and becomes 5 after
    // one won by 2.
    const ChainCase cases[] = {
        {"points add up over rounds",
         1,
         30,
         1,
         0,
         {{Mode::Normal, 20, 0, 0, 20, false}, {Mode::Duel, 12, 30, 0, 32, true}}},
        {"points in one round: 29 of 30 drops to 0, 30 completes at the end",
         2,
         30,
         1,
         0,
         {{Mode::Normal, 29, 0, 0, 0, false}, {Mode::Normal, 30, 0, 0, 30, true}}},
        {"coins add up, duels credit none",
         3,
         5,
         1,
         0,
         {{Mode::Normal, 9, 0, 3, 3, false},
          {Mode::Duel, 9, 0, 0, 3, false},
          {Mode::Normal, 4, 0, 2, 5, true}}},
        {"coins in one round",
         4,
         3,
         1,
         0,
         {{Mode::Normal, 9, 0, 2, 0, false}, {Mode::Normal, 9, 0, 3, 3, true}}},
        {"every round counts, in any mode",
         5,
         3,
         1,
         0,
         {{Mode::Normal, 0, 0, 0, 1, false},
          {Mode::Race, 4, 9, 0, 2, false},
          {Mode::Revenge, 1, 2, 0, 3, true}}},
        {"level 4 with 8 experience: a duel won by 2 forecasts level 5",
         6,
         5,
         4,
         8,
         {{Mode::Normal, 40, 0, 0, 4, false},
          {Mode::Duel, 8, 9, 0, 4, false},
          {Mode::Duel, 11, 9, 0, 5, true}}},
        {"the level forecast counts revenge matches too", 6, 5, 4, 8, {{Mode::Revenge, 12, 10, 0, 5, true}}},
        {"duel wins; draws, revenge and races change nothing",
         7,
         2,
         1,
         0,
         {{Mode::Duel, 10, 9, 0, 1, false},
          {Mode::Duel, 9, 9, 0, 1, false},
          {Mode::Revenge, 20, 1, 0, 1, false},
          {Mode::Race, 20, 1, 0, 1, false},
          {Mode::Duel, 3, 2, 0, 2, true}}},
        {"margin of 5: 12 to 8 leaves 0, 15 to 9 completes",
         8,
         5,
         1,
         0,
         {{Mode::Duel, 12, 8, 0, 0, false},
          {Mode::Revenge, 30, 8, 0, 0, false},
          {Mode::Duel, 15, 9, 0, 6, true}}},
        {"a lost duel clears the margin", 8, 5, 1, 0, {{Mode::Duel, 3, 9, 0, 0, false}}},
        {"streak: win, win, draw, win with races and revenge between",
         9,
         3,
         1,
         0,
         {{Mode::Duel, 10, 5, 0, 1, false},
          {Mode::Race, 1, 30, 0, 1, false},
          {Mode::Duel, 10, 5, 0, 2, false},
          {Mode::Revenge, 1, 9, 0, 2, false},
          {Mode::Duel, 5, 5, 0, 0, false},
          {Mode::Duel, 6, 5, 0, 1, false},
          {Mode::Normal, 50, 0, 0, 1, false}}},
        {"points reach the target exactly",
         1,
         30,
         1,
         0,
         {{Mode::Normal, 29, 0, 0, 29, false}, {Mode::Normal, 1, 0, 0, 30, true}}},
        {"one experience point short of the next level", 6, 5, 4, 8, {{Mode::Duel, 10, 9, 0, 4, false}}},
        {"a margin equal to the target completes", 8, 5, 1, 0, {{Mode::Duel, 14, 9, 0, 5, true}}},
        {"a margin one short of the target leaves 0", 8, 5, 1, 0, {{Mode::Duel, 13, 9, 0, 0, false}}},
        {"a streak reaching the target completes",
         9,
         2,
         1,
         0,
         {{Mode::Duel, 3, 2, 0, 1, false}, {Mode::Duel, 3, 2, 0, 2, true}}},
        {"a target of 0 completes at the next round end", 2, 0, 1, 0, {{Mode::Normal, 0, 0, 0, 0, true}}},
        {"a target below 0 completes too", 7, -1, 1, 0, {{Mode::Normal, 3, 0, 0, 0, true}}},
        {"an unknown kind is never counted", 12, 1, 1, 0, {{Mode::Duel, 30, 1, 5, 0, false}}},
        {"an unknown kind with no target completes", 0, 0, 1, 0, {{Mode::Normal, 3, 0, 1, 0, true}}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Level and experience are written anew for each case, even for kinds that do not use
        // them, so that no case inherits the values of the one before.
        game::UserDefault::saveIntCf(Keys::KEY_HERO_LV, c.level);
        game::UserDefault::saveIntCf(Keys::KEY_HERO_EXP, c.exp);
        // setTask() resets the count in memory; the stored count needs its own reset or it would
        // keep the last case's end value.
        game::UserDefault::saveIntCf(Keys::USER_KEY_TASK_CUR_COUNT, 0);
        setTask(7, c.kind, c.total);
        for (std::size_t i = 0; i < c.rounds.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(i + 1));
            // The round has to be played before the two checks below, which read what it left.
            // State and store are compared separately, since a count held in memory alone would be
            // lost at a restart.
            EXPECT_EQ(play(c.rounds[i]), c.rounds[i].complete);
            EXPECT_EQ(state->iTaskCurCount, c.rounds[i].countAfter);
            EXPECT_EQ(storedInt(Keys::USER_KEY_TASK_CUR_COUNT), c.rounds[i].countAfter);
        }
        EXPECT_EQ(state->iTaskIndex, 7) << "the check alone never advances";
    }
}

// The chain's last task is a task like any other; only the index past it ends the chain.
TEST_F(TaskChainTest, TheLastTaskStillCountsAndCompletes) {
    // This is index 99 of 100. Two rounds of 1 point each reach the target of 2, so the count must
    // carry over here as well. play() does not read the last two values in the braces.
    setTask(TaskTable::kTaskCount - 1, TaskChain::kPoints, 2);
    EXPECT_FALSE(play({Mode::Normal, 1, 0, 0, 1, false}));
    EXPECT_EQ(state->iTaskCurCount, 1);
    EXPECT_TRUE(play({Mode::Normal, 1, 0, 0, 2, true}));
}

// A kind 2 task at 29 of 30 is about to drop to 0, so a 29 in the log line shows that the line is
// written before the rules change the count.
TEST_F(TaskChainTest, TheCheckLogsCountAndTargetBeforeTheRules) {
    std::vector<std::string> lines;
    // setSink returns the sink it replaces. The new one refers to the local vector, so the
    // previous one has to be put back before the vector goes out of scope.
    auto previous = engine::Log::setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    setTask(0, 2, 30, 29);
    TaskChain::checkRoundEnd(*state, TaskChain::currentRound(*state, 29));
    engine::Log::setSink(previous);
    EXPECT_EQ(lines, std::vector<std::string>{"=========== check tasks  29  need 30"});
}

// Starts from a finished task, 8 of 8, so an old count carried into the next task would show. The
// target is stored along with the index and the count.
TEST_F(TaskChainTest, AdvanceLoadsTheNextTaskAndStoresIt) {
    setTask(0, 2, 8, 8);
    TaskChain::initNextTask(*state);
    EXPECT_EQ(state->iTaskIndex, 1);
    EXPECT_EQ(state->iTaskType, 3);
    EXPECT_EQ(state->iTaskTotal, 10);
    EXPECT_EQ(state->iTaskCurCount, 0);
    EXPECT_EQ(state->arrTaskText, std::vector<std::string>{"Collect 10 coins in total"});
    EXPECT_EQ(storedInt(Keys::USER_KEY_TASK_INDEX), 1);
    EXPECT_EQ(storedInt(Keys::USER_KEY_TASK_CUR_COUNT), 0);
    EXPECT_EQ(storedInt(Keys::USER_KEY_TASK_CUR_NEED), 10);
    EXPECT_FALSE(state->bTaskAllCompleted);
}

// The task screen's 0 % after a round with 3 coins (Japanese) and 20 % after 2 coins (Chinese) are the
// chain's rule, the same in every language: the coins of the round that completes the first task (score
// 8 in one round) count for no task, since the next one (10 coins in total) starts from 0 at that round's
// end; the next round's coins count.
TEST_F(TaskChainTest, TheChainAndItsCountsAreTheSameInEveryLanguage) {
    for (const char* language : {"ja", "zh", "en"}) {
        SCOPED_TRACE(language);
        engine::Language::setOverride(language);
        setTask(0, 2, 8);
        // 15 points pass the target of 8, so this round completes the task. Its 3 coins are there
        // to show that they do not leak into the coin task loaded next.
        const PlayedRound first{Mode::Normal, 15, 0, 3, 15, true};
        ASSERT_TRUE(play(first));
        TaskChain::initNextTask(*state);
        EXPECT_EQ(state->iTaskIndex, 1);
        EXPECT_EQ(state->iTaskType, 3);
        EXPECT_EQ(state->iTaskTotal, 10);
        EXPECT_EQ(state->iTaskCurCount, 0) << "0 %";
        const PlayedRound second{Mode::Normal, 5, 0, 2, 2, false};
        EXPECT_FALSE(play(second));
        // Worked out in whole numbers: 2 * 100 / 10 = 20.
        EXPECT_EQ(state->iTaskCurCount * 100 / state->iTaskTotal, 20);
    }
    engine::Language::setOverride("en");
}

struct HeroCase {
    // The index before the step; the unlock depends on fromIndex + 1.
    int fromIndex;
    bool alreadyUnlocked; // the hero at the new index was unlocked before: it is not marked new again
};

// Steps to just below a threshold and onto each one: 8 to 9 unlocks nothing, 9 to 10 unlocks hero
// 14.
TEST_F(TaskChainTest, ReachingAThresholdUnlocksItsTaskHeroOnce) {
    // Entry i belongs to hero 14 + i, so the order matters to the loops below.
    const int thresholds[] = {10, 25, 50, 75, 100}; // heroes 14 to 18
    const HeroCase cases[] = {{8, false},  {9, false},  {9, true},   {24, false},
                              {49, false}, {74, false}, {99, false}, {99, true}};
    for (const HeroCase& c : cases) {
        SCOPED_TRACE("from index " + std::to_string(c.fromIndex));
        const int next = c.fromIndex + 1;
        // A store as the chain leaves it: heroes of earlier thresholds unlocked, their marks gone.
        for (int i = 0; i < 5; ++i) {
            // From index 24 the new index is 25: hero 14 starts unlocked and heroes 15 to 18
            // locked. After the step hero 15 must be unlocked and marked new, hero 14 still
            // unmarked and heroes 16 to 18 still locked.
            const bool before = thresholds[i] < next || (thresholds[i] == next && c.alreadyUnlocked);
            game::UserDefault::saveBoolCf(Keys::heroLock(14 + i).c_str(), before);
            game::UserDefault::saveBoolCf(Keys::heroNew(14 + i).c_str(), false);
        }
        // The cases share one state, and the step from 99 sets this flag, so the second case from
        // 99 must not inherit it.
        state->bTaskAllCompleted = false;
        setTask(c.fromIndex, 1, 1);
        // The count is 0 of 1 here: initNextTask advances without asking whether the task is
        // complete, so that decision lies with the caller.
        TaskChain::initNextTask(*state);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(storedBool(Keys::heroLock(14 + i)), thresholds[i] <= next) << "hero " << 14 + i;
            EXPECT_EQ(storedBool(Keys::heroNew(14 + i)), thresholds[i] == next && !c.alreadyUnlocked)
                << "hero " << 14 + i;
        }
    }
}

// Index 100 is the end mark, not a task, and brings a closing message in place of a task text. It
// is also the threshold of hero 18, so the unlock has to happen on this last step too.
TEST_F(TaskChainTest, TheLastTaskEndsTheChainForGood) {
    setTask(99, 9, 10, 10);
    TaskChain::initNextTask(*state);
    EXPECT_EQ(state->iTaskIndex, TaskTable::kTaskCount);
    EXPECT_TRUE(state->bTaskAllCompleted);
    EXPECT_TRUE(storedBool(Keys::USER_KEY_TASK_TOTAL_COMPLETED));
    EXPECT_EQ(storedInt(Keys::USER_KEY_TASK_INDEX), 100);
    EXPECT_EQ(state->arrTaskText, std::vector<std::string>{"Well done! Every challenge is complete"});
    EXPECT_TRUE(storedBool(Keys::heroLock(18)));

    // Nothing counts or completes any more, whatever is played.
    for (int round = 0; round < 3; ++round) {
        // A duel won 40 to 0, with a point and a coin, would feed points, coins, wins, margin and
        // streak alike.
        setMode(Mode::Duel, 0);
        TaskChain::countScore(*state, 5);
        TaskChain::countCoin(*state);
        EXPECT_FALSE(TaskChain::checkRoundEnd(*state, TaskChain::currentRound(*state, 40)));
    }
    EXPECT_EQ(state->iTaskCurCount, 0);

    // A restart finds the same end without looking for a task past the last.
    std::vector<std::string> lines;
    auto previous = engine::Log::setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    // A fresh state takes nothing over from the first, so what it holds after loading does not
    // come from memory.
    game::AppState restarted;
    TaskTable::loadStoredTask(restarted);
    engine::Log::setSink(previous);
    // The message is evaluated only if the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_TRUE(restarted.bTaskAllCompleted);
    EXPECT_EQ(restarted.iTaskIndex, 100);
    EXPECT_EQ(restarted.arrTaskText, state->arrTaskText);
}

// The test stores just the index and the count. Kind, target and text have to come from the
// table's entry at index 3, which makes the 17 a progress towards 30 points.
TEST_F(TaskChainTest, StartUpLoadsTheStoredPlaceAndProgress) {
    game::UserDefault::saveIntCf(Keys::USER_KEY_TASK_INDEX, 3);
    game::UserDefault::saveIntCf(Keys::USER_KEY_TASK_CUR_COUNT, 17);
    TaskTable::loadStoredTask(*state);
    EXPECT_EQ(state->iTaskIndex, 3);
    EXPECT_EQ(state->iTaskCurCount, 17);
    EXPECT_EQ(state->iTaskType, 1);
    EXPECT_EQ(state->iTaskTotal, 30);
    EXPECT_EQ(state->arrTaskText, std::vector<std::string>{"Score 30 points in total"});
    EXPECT_FALSE(state->bTaskAllCompleted);
}

// ---- the round end on the game scene ----

TEST_F(TaskChainTest, WithBannersOffACompletedTaskIsReplacedSilently) {
    TaskTable::loadStoredTask(*state); // task 0: 8 points in one round
    for (int count = 1; count <= 8; ++count)
        TaskChain::countScore(*state, count);
    EXPECT_EQ(TaskChain::checkTasks(scene, *state, 8), 0.0f);
    EXPECT_EQ(state->iTaskIndex, 1);
    // With banners on, the second one is up 2.1 seconds after the round end, so 3 seconds give a
    // late banner time to show.
    seconds(3.0f);
    EXPECT_TRUE(childrenOf<game::TasksTipsLayer>(scene).empty());
}

// The banners follow one another: the first is up at once and gone after 1.5 seconds, the second
// is up at 2.1 and gone by 3.6.
TEST_F(TaskChainTest, WithBannersOnTheCompletionAndTheNextTaskAreAnnounced) {
    game::UserDefault::saveBoolCf(Keys::KEY_SHOW_TASKTIPS, true);
    TaskTable::loadStoredTask(*state);
    for (int count = 1; count <= 8; ++count)
        TaskChain::countScore(*state, count);
    EXPECT_EQ(TaskChain::checkTasks(scene, *state, 8), TaskChain::kBannerDelay);
    EXPECT_EQ(state->iTaskIndex, 1) << "advanced at once";

    auto banners = childrenOf<game::TasksTipsLayer>(scene);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]->getZOrder(), TaskChain::kBannerZOrder);
    ASSERT_NE(banners[0]->getChildByTag(game::TasksTipsLayer::kDoneBannerTag), nullptr);
    // The state already holds the second task here, so the banner must not take its texts from the
    // state as it is now.
    EXPECT_EQ(texts(banners[0]), (std::vector<std::string>{"Challenge 1", "Score 8 points in one round"}))
        << "names the finished task";

    seconds(1.5f);
    EXPECT_TRUE(childrenOf<game::TasksTipsLayer>(scene).empty());
    seconds(0.6f);
    banners = childrenOf<game::TasksTipsLayer>(scene);
    ASSERT_EQ(banners.size(), 1u);
    ASSERT_NE(banners[0]->getChildByTag(game::TasksTipsLayer::kNewBannerTag), nullptr);
    EXPECT_EQ(texts(banners[0]), (std::vector<std::string>{"Challenge 2", "Collect 10 coins in total"}));
    seconds(1.5f);
    EXPECT_TRUE(childrenOf<game::TasksTipsLayer>(scene).empty());
}

// 7 points are one short of the 8 needed. The setting is on, so the lack of a banner comes from
// the unfinished task and not from the switch.
TEST_F(TaskChainTest, AnUnfinishedTaskShowsNothingAndAddsNoWait) {
    game::UserDefault::saveBoolCf(Keys::KEY_SHOW_TASKTIPS, true);
    TaskTable::loadStoredTask(*state);
    EXPECT_EQ(TaskChain::checkTasks(scene, *state, 7), 0.0f);
    EXPECT_EQ(state->iTaskIndex, 0);
    EXPECT_TRUE(childrenOf<game::TasksTipsLayer>(scene).empty());
}

} // namespace
