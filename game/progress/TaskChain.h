#pragma once

namespace engine {
class Node;
}

namespace game {

class AppState;

// The chain of challenge tasks: one task at a time, counted while rounds are played, checked when a round
// ends, followed at once by the next task when complete. The current task lives in the app state's task
// fields (iTaskIndex, iTaskType, iTaskTotal, iTaskCurCount, arrTaskText); every change of the count and of
// the index is written to the protected store at once.
//
// Kinds: 1 points, 2 points in one round, 3 coins, 4 coins in one round, 5 rounds, 6 level, 7 duel wins,
// 8 one duel won by a margin, 9 duel wins in a row. A kind outside 1..9 is never counted. A target of 0
// or less completes at the next round end.
//
// The chain holds kTaskCount tasks. Completing the last one moves the index to kTaskCount: the chain is
// then complete (recorded as "user_key_task_total_completed" and bTaskAllCompleted; the index is what the
// chain goes by), nothing is counted or checked any more, and
// the task text is the localised "challenge_all_done". Task heroes unlock, with their new mark, as the
// index reaches their threshold, so the last of them unlocks with the end of the chain.
// Main thread only.
class TaskChain {
public:
    enum Kind {
        kPoints = 1,
        kPointsInRound = 2,
        kCoins = 3,
        kCoinsInRound = 4,
        kRounds = 5,
        kLevel = 6,
        kDuelWins = 7,
        kDuelMargin = 8,
        kDuelStreak = 9,
    };
    // Wait added before the result screen when the banners announce a completion, and the time between
    // the completion banner and the new-task banner; seconds.
    static constexpr float kBannerDelay = 2.0f;
    // z-order of the banners on the game scene.
    static constexpr int kBannerZOrder = 1000;
    static constexpr const char* kCompleteSound = "Music/task_complete.mp3";

    // The ended round as the check sees it.
    struct Round {
        int score = 0;       // the hero's crossing count
        bool duel = false;   // versus duel (bInPVP): kinds 7 to 9
        bool versus = false; // duel or revenge match: the round earns experience (kind 6)
        int enemyScore = 0;  // iEnemyScore
    };
    // The round just ended, from the app state's mode flags and opponent score.
    static Round currentRound(const AppState& state, int score);

    // Score update after a crossing (crossingCount is the score so far): kinds 1 and 2 count one point
    // while crossingCount is above 0.
    static void countScore(AppState& state, int crossingCount);
    // A coin credited to the currency: kinds 3 and 4 count it.
    static void countCoin(AppState& state);

    // The round-end rules (log "=========== check tasks  %d  need %d" first); true when the current task
    // is now complete. Always false once the chain is complete.
    static bool checkRoundEnd(AppState& state, const Round& round);
    // The next task: index + 1 stored, count 0, kind, target and text of the new index; task heroes whose
    // threshold the new index reaches are unlocked and marked new. Past the last task the chain is complete.
    static void initNextTask(AppState& state);

    // The game scene's round end. A completed task advances silently while "key_show_tasktips" is off.
    // With it on: the completion banner (naming the finished task) goes onto scene at z kBannerZOrder, the
    // completion sound plays, the chain advances, and kBannerDelay later the new-task banner follows.
    // Returns the extra wait before the result screen: kBannerDelay when the banners show, else 0.
    static float checkTasks(engine::Node* scene, AppState& state, int score);
    // Adds a new-task banner for the current task to scene.
    static void addTaskTips(engine::Node* scene);

    // The player's banner switch, "key_show_tasktips" (absent reads false).
    static bool showsTips();
};

} // namespace game
