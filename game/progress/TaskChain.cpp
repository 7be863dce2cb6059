/*
 * Counts progress on the current challenge task, decides at round end whether it is met and moves
 * on to the next one. countScore and countCoin feed the count during play; checkTasks then applies
 * the round-end rules, shows the banners if the player wants them and advances. The shared state
 * is AppState's task fields, which setCount and initNextTask mirror in UserDefault. checkTasks has
 * to run before the round's experience is stored, because the level is forecast from the stored
 * values.
 */
#include "game/progress/TaskChain.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/data/Value.h"
#include "engine/scene/Node.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/HeroRoster.h"
#include "game/app/SettingsKeys.h"
#include "game/app/TaskTable.h"
#include "game/app/UserDefault.h"
#include "game/kit/ScreenParts.h"
#include "game/progress/TasksTipsLayer.h"

#include <algorithm>

namespace game {

namespace {

using Keys = SettingsKeys;

constexpr int kExpPerLevel = 10;

// Memory and store change together here; a count set any other way would be lost or stale after a
// restart.
void setCount(AppState& state, int count) {
    state.iTaskCurCount = count;
    UserDefault::saveIntCf(Keys::USER_KEY_TASK_CUR_COUNT, count);
}

void addOne(AppState& state) {
    setCount(state, state.iTaskCurCount + 1);
}

// The level the player will have once the result screen has added this round's experience.
int forecastLevel(const TaskChain::Round& round) {
    int level = UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 0);
    if (!round.versus) return level;
    int exp = UserDefault::getIntCfgByKey(Keys::KEY_HERO_EXP, 0);
    // Level 3 with 7 experience and a 15 to 9 win gives 3 + (7 + 6) / 10 = 4. A draw or a loss
    // adds 0, not a negative margin.
    return level + (exp + std::max(0, round.score - round.enemyScore)) / kExpPerLevel;
}

// Tests each task hero against the index, not just one whose need equals it. The lock flag reads
// true once a hero is unlocked; skipping those keeps them from being marked new again.
void unlockTaskHeroes(int index) {
    for (const HeroRoster::Row& row : HeroRoster::rows()) {
        if (row.type != HERO_TYPE_TASK || index < row.need) continue;
        std::string lock = Keys::heroLock(row.hero);
        if (UserDefault::getBoolCfgByKey(lock.c_str(), false)) continue;
        UserDefault::saveBoolCf(Keys::heroNew(row.hero).c_str(), true);
        UserDefault::saveBoolCf(lock.c_str(), true);
    }
}

} // namespace

TaskChain::Round TaskChain::currentRound(const AppState& state, int score) {
    Round round;
    round.score = score;
    round.duel = state.bInPVP;
    round.versus = state.bInPVP || state.bInRevenge;
    round.enemyScore = state.iEnemyScore;
    return round;
}

void TaskChain::countScore(AppState& state, int crossingCount) {
    if (crossingCount <= 0 || TaskTable::isComplete(state)) return;
    if (state.iTaskType == kPoints || state.iTaskType == kPointsInRound) addOne(state);
}

void TaskChain::countCoin(AppState& state) {
    if (TaskTable::isComplete(state)) return;
    if (state.iTaskType == kCoins || state.iTaskType == kCoinsInRound) addOne(state);
}

bool TaskChain::checkRoundEnd(AppState& state, const Round& round) {
    ENGINE_LOG("=========== check tasks  %d  need %d", state.iTaskCurCount, state.iTaskTotal);
    // The kind and target of a complete chain are placeholders, never a task to finish again.
    if (TaskTable::isComplete(state)) return false;
    const int total = state.iTaskTotal;
    const bool won = round.score > round.enemyScore;
    switch (state.iTaskType) {
    case kRounds:
        addOne(state);
        break;
    case kLevel:
        setCount(state, forecastLevel(round));
        break;
    case kPointsInRound:
    case kCoinsInRound:
        // A count that reached the target during play must survive until the comparison below; a
        // shorter one starts the next round from 0.
        if (state.iTaskCurCount < total) setCount(state, 0);
        break;
    case kDuelWins:
        if (round.duel && won) addOne(state);
        break;
    case kDuelMargin:
        if (round.duel) {
            int margin = won ? round.score - round.enemyScore : 0;
            // With a target of 5, a 12 to 9 win stores 0 and a 15 to 9 win stores 6, so near
            // misses do not add up.
            setCount(state, margin < total ? 0 : margin);
        }
        break;
    case kDuelStreak:
        if (round.duel) setCount(state, won ? state.iTaskCurCount + 1 : 0);
        break;
    default:
        break;
    }
    return state.iTaskCurCount >= total;
}

void TaskChain::initNextTask(AppState& state) {
    state.iTaskIndex = std::min(state.iTaskIndex + 1, TaskTable::kTaskCount);
    UserDefault::saveIntCf(Keys::USER_KEY_TASK_INDEX, state.iTaskIndex);
    if (TaskTable::isComplete(state) && !state.bTaskAllCompleted) {
        state.bTaskAllCompleted = true;
        UserDefault::saveBoolCf(Keys::USER_KEY_TASK_TOTAL_COMPLETED, true);
    }
    // Points beyond the old target are dropped, not carried into the next task.
    setCount(state, 0);
    TaskTable::loadTask(state);
    UserDefault::saveIntCf(Keys::USER_KEY_TASK_CUR_NEED, state.iTaskTotal);
    unlockTaskHeroes(state.iTaskIndex);
}

float TaskChain::checkTasks(engine::Node* scene, AppState& state, int score) {
    if (!checkRoundEnd(state, currentRound(state, score))) return 0.0f;
    if (!showsTips()) {
        initNextTask(state);
        return 0.0f;
    }
    // The banner takes the finished task's index, target and kind, so it must be created before
    // initNextTask overwrites them.
    scene->addChild(TasksTipsLayer::create(state.iTaskIndex, state.iTaskTotal, state.iTaskType, false),
                    kBannerZOrder);
    ScreenParts::playEffect(kCompleteSound);
    initNextTask(state);
    // addTaskTips reads the app state when the delay ends, by which time it holds the next task.
    scene->runAction(engine::Sequence::create(engine::DelayTime::create(kBannerDelay),
                                              engine::CallFunc::create([scene] { addTaskTips(scene); }),
                                              nullptr));
    return kBannerDelay;
}

void TaskChain::addTaskTips(engine::Node* scene) {
    const AppState* state = AppState::current();
    if (!state) return;
    scene->addChild(TasksTipsLayer::create(state->iTaskIndex, state->iTaskTotal, state->iTaskType, true),
                    kBannerZOrder);
}

bool TaskChain::showsTips() {
    return UserDefault::getBoolCfgByKey(Keys::KEY_SHOW_TASKTIPS, false);
}

} // namespace game
