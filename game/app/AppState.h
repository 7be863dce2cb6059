#pragma once

#include "engine/base/RefPtr.h"
#include "game/app/SharedText.h"
#include "game/app/WallInfo.h"

#include <atomic>
#include <string>
#include <vector>

namespace game {

// The flat state every screen reads and writes instead of passing arguments; the application object
// derives from it, so screens reach it through the shared-application accessor.
//
// Threads: everything runs on the main thread except what the host entries store, which may arrive on any
// host thread. Those fields are atomics (or a SharedText); an entry stores its data first and its flag last
// with release ordering, and a screen reads the flag with acquire ordering before it reads the data.
// The result screen's report worker reads the mode flags and opponent fields, which the main thread sets
// before starting it.
class AppState {
public:
    AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;
    virtual ~AppState();

    // The process's app state (the application object), or null before it exists or after it is gone.
    // Safe to call from any thread; the host entries reach the state through it.
    static AppState* current();

    // Sets every field that has a fixed initial value back to it; leaves the task fields (which come from
    // the store) and the host's sound switch alone.
    void resetToInitialValues();

    // Host: sound switch, 1 = sound on. Static, because the host may set it before the application object
    // exists; read once at start-up. A host that never sets it leaves sound on.
    static std::atomic<int> iMusicEnable;

    bool bNewBest;
    std::atomic<bool> bSavePic;
    int iResultCount;
    std::atomic<bool> bShowAd;
    int iThemeIndex;
    bool bInAbout;
    bool bInInfo;
    bool bInHelp;
    bool bInMain;
    bool bInGame;
    int iHelpFrom;
    bool bInPVP;
    std::string strEnemyName;
    int iEnemyLevel;
    int iEnemyScore;
    int iEnemyHeroId;
    int iEnemyTollgate;
    int iIncrementId;
    int iRoundEnd;
    int iCourseCursor;
    // Upcoming course rows, filled by the game scene; the wall and spring layers read rows 0 to 2.
    // Left alone by resetToInitialValues: the game scene owns its content.
    std::vector<engine::RefPtr<WallInfo>> arrWallInfos;
    // Description text of the current challenge task.
    std::vector<std::string> arrTaskText;
    int iTaskCurCount;
    int iTaskTotal;
    int iTaskIndex;
    int iTaskType;
    bool bTaskAllCompleted;
    bool bInOpenAnim;
    bool bInInitInfo;
    bool bDie;
    bool bCrossing;
    bool bInBeforePK;
    bool bHeroMoveX;
    bool bInTouch;
    // Host requests: the flag is the request, the Arg field its data.
    std::atomic<bool> bOpenGameMsgBox;
    std::atomic<bool> bGameMsgBoxArg;
    std::atomic<bool> bOpenResultMsgBox;
    std::atomic<bool> bResultMsgBoxArg;
    // Host: opponent record for a revenge match, "/"-separated.
    SharedText strEnemyInfos;
    // Host: 1, or 2 for any other argument of the host's race page.
    std::atomic<int> iWorldRaceType;
    std::atomic<bool> bGoLeiDaMain;
    std::atomic<bool> bGoLeiDaResult;
    int iLeiDaFrom;
    bool bInVS;
    bool bInRevenge;
    std::string strEnemyDeviceID;
    int iEnemyRegion;
    int iEnemyIsNPC;
    bool bVSTimeOut;
    std::atomic<bool> bCheckVsMsg;
    bool bVSMatched;
    std::atomic<bool> bGoRevengeMain;
    std::atomic<bool> bGoRevengeResult;
    std::atomic<bool> bUpdateMessageTag;
};

} // namespace game
