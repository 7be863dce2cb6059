/*
 * Gives the process-wide state its starting values and lets any thread find it. The constructor
 * fills the plain fields first and then publishes the object through one atomic pointer, which the
 * destructor withdraws again. The reset is shared by the constructor and later callers, so the
 * task fields, which must survive a reset, are zeroed in the constructor instead.
 */
#include "game/app/AppState.h"

namespace game {

namespace {
constexpr int kSoundOn = 1;
constexpr std::size_t kTaskTextLines = 3;
} // namespace

std::atomic<int> AppState::iMusicEnable{kSoundOn};

namespace {
std::atomic<AppState*> currentState{nullptr};
} // namespace

AppState::AppState() {
    resetToInitialValues();
    iTaskCurCount = 0;
    iTaskTotal = 0;
    iTaskIndex = 0;
    iTaskType = 0;
    bTaskAllCompleted = false;
    // Published last, so a host thread that sees the pointer sees initialised fields.
    currentState.store(this, std::memory_order_release);
}

AppState::~AppState() {
    // Clears the pointer only if it still names this object; one published later by another
    // instance stays. The exchange writes the value it found into its first argument, hence the
    // local copy.
    AppState* self = this;
    currentState.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

AppState* AppState::current() {
    return currentState.load(std::memory_order_acquire);
}

void AppState::resetToInitialValues() {
    // Relaxed is enough: a reset hands no data to another thread, and in the constructor the
    // release store that follows publishes these values.
    constexpr auto relaxed = std::memory_order_relaxed;
    bNewBest = false;
    bSavePic.store(false, relaxed);
    iResultCount = 0;
    bShowAd.store(false, relaxed);
    iThemeIndex = 1;
    bInAbout = false;
    bInInfo = false;
    bInHelp = false;
    bInMain = true;
    bInGame = false;
    iHelpFrom = 0;
    bInPVP = false;
    strEnemyName.clear();
    iEnemyLevel = 1;
    iEnemyScore = 0;
    iEnemyHeroId = 1;
    iEnemyTollgate = 1;
    iIncrementId = 0;
    iRoundEnd = 0;
    iCourseCursor = 0;
    arrTaskText.clear();
    arrTaskText.reserve(kTaskTextLines);
    bInOpenAnim = false;
    bInInitInfo = false;
    bDie = false;
    bCrossing = false;
    bInBeforePK = false;
    bHeroMoveX = false;
    bInTouch = false;
    bOpenGameMsgBox.store(false, relaxed);
    bGameMsgBoxArg.store(false, relaxed);
    bOpenResultMsgBox.store(false, relaxed);
    bResultMsgBoxArg.store(false, relaxed);
    strEnemyInfos.set({});
    iWorldRaceType.store(0, relaxed);
    bGoLeiDaMain.store(false, relaxed);
    bGoLeiDaResult.store(false, relaxed);
    iLeiDaFrom = 0;
    bInVS = false;
    bInRevenge = false;
    strEnemyDeviceID.clear();
    iEnemyRegion = 1;
    iEnemyIsNPC = 0;
    bVSTimeOut = false;
    bCheckVsMsg.store(false, relaxed);
    bVSMatched = false;
    bGoRevengeMain.store(false, relaxed);
    bGoRevengeResult.store(false, relaxed);
    bUpdateMessageTag.store(false, relaxed);
}

} // namespace game
