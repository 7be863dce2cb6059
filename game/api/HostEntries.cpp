/*
 * Turns calls from the host layer into work the game does later. Most entries write to the shared
 * app state and finish by raising an atomic flag there; the back key and quit are posted to the
 * frame thread as small functions. The data must be stored before its flag, because a screen that
 * sees the flag goes on to read the data. The by-name call at the end runs the same entries
 * through two tables, so both routes behave alike.
 */
#include "game/api/HostEntries.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FrameThread.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "game/app/AppState.h"
#include "game/host/HostServices.h"

#include <atomic>

namespace game {

namespace {

// A release store makes the writes before it visible to a thread that reads the flag with acquire
// ordering and sees it set. With relaxed ordering here, a screen could see the flag and still read
// the previous argument.
constexpr auto kPublish = std::memory_order_release;
// Relaxed is enough for the data, since the release store of the flag that follows provides the
// ordering.
constexpr auto kData = std::memory_order_relaxed;

// The callers take a null result as the order to drop the call, so an early request is not queued
// for later.
AppState* stateFor(const char* entry) {
    AppState* state = AppState::current();
    if (!state) ENGINE_LOG("host entry %s before the application exists: ignored", entry);
    return state;
}

// Folds every argument but 1 into 2, so 0, 2 and -5 all store 2 and the readers have two cases to
// handle.
int raceType(int arg) {
    return arg == 1 ? 1 : 2;
}

// Runs on the calling host thread, so the entry waits for the host's answer before it raises its
// flag.
void storeEnemyInfos(AppState& state) {
    state.strEnemyInfos.set(HostServices::get().getEnemyInfos());
}

} // namespace

void HostEntries::openGameMessageBox(int arg) {
    if (AppState* s = stateFor("openGameMessageBox")) {
        // There is one slot, not a queue: two calls before the screen looks, with 1 and then 0,
        // leave a single request whose argument is false.
        s->bGameMsgBoxArg.store(arg == 1, kData);
        s->bOpenGameMsgBox.store(true, kPublish);
    }
}

void HostEntries::openResultMessageBox(int arg) {
    if (AppState* s = stateFor("openResultMessageBox")) {
        s->bResultMsgBoxArg.store(arg == 1, kData);
        s->bOpenResultMsgBox.store(true, kPublish);
    }
}

void HostEntries::goLeiDaV(int arg) {
    if (AppState* s = stateFor("goLeiDaV")) {
        s->iWorldRaceType.store(raceType(arg), kData);
        s->bGoLeiDaMain.store(true, kPublish);
    }
}

void HostEntries::reGoLeiDaV(int arg) {
    if (AppState* s = stateFor("reGoLeiDaV")) {
        // Shares iWorldRaceType with goLeiDaV; the flag alone tells which screen is asked to act.
        s->iWorldRaceType.store(raceType(arg), kData);
        s->bGoLeiDaResult.store(true, kPublish);
    }
}

void HostEntries::goRevenge() {
    if (AppState* s = stateFor("goRevenge")) {
        // Must come before the flag, or the screen could start the match with the preceding
        // opponent's record.
        storeEnemyInfos(*s);
        s->bGoRevengeMain.store(true, kPublish);
    }
}

void HostEntries::reRevenge() {
    if (AppState* s = stateFor("reRevenge")) {
        storeEnemyInfos(*s);
        s->bGoRevengeResult.store(true, kPublish);
    }
}

void HostEntries::checkVsMsg() {
    // The flag is the whole message here, so repeated calls merge into one request until the flag
    // is cleared.
    if (AppState* s = stateFor("checkVsMsg")) s->bCheckVsMsg.store(true, kPublish);
}

void HostEntries::updateMessageTag() {
    if (AppState* s = stateFor("updateMessageTag")) s->bUpdateMessageTag.store(true, kPublish);
}

void HostEntries::SavePic() {
    if (AppState* s = stateFor("SavePic")) s->bSavePic.store(true, kPublish);
}

void HostEntries::ShowAd() {
    if (AppState* s = stateFor("ShowAd")) s->bShowAd.store(true, kPublish);
}

void HostEntries::setMusicEnable(int enable) {
    // The field is static, so no app state is needed. The value is stored as given, not reduced to
    // 0 or 1.
    AppState::iMusicEnable.store(enable, kPublish);
}

void HostEntries::backPressed() {
    // The function captures nothing and looks the director up when it runs, not when the host
    // calls.
    engine::FrameThread::post(
        [] { engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked(); });
}

void HostEntries::quitGame() {
    engine::FrameThread::post([] { engine::Director::getInstance()->end(); });
}

// Searches the entries with an argument first, then those without. A new entry must be added to
// the matching table to be reachable by name.
bool HostEntries::call(std::string_view name, std::optional<int> arg) {
    struct WithArg {
        const char* name;
        void (*entry)(int);
    };
    struct NoArg {
        const char* name;
        void (*entry)();
    };
    static constexpr WithArg withArg[] = {
        {"openGameMessageBox", openGameMessageBox},
        {"openResultMessageBox", openResultMessageBox},
        {"goLeiDaV", goLeiDaV},
        {"reGoLeiDaV", reGoLeiDaV},
        {"setMusicEnable", setMusicEnable},
    };
    static constexpr NoArg noArg[] = {
        {"goRevenge", goRevenge},     {"reRevenge", reRevenge},
        {"checkVsMsg", checkVsMsg},   {"updateMessageTag", updateMessageTag},
        {"SavePic", SavePic},         {"ShowAd", ShowAd},
        {"backPressed", backPressed}, {"quitGame", quitGame},
    };
    for (const WithArg& e : withArg) {
        if (name != e.name) continue;
        // Leaves before the entry runs, so a missing argument changes no state.
        if (!arg) return false;
        e.entry(*arg);
        // True means the entry was called, not that it took effect: one dropped for lack of an app
        // state also ends here.
        return true;
    }
    for (const NoArg& e : noArg) {
        if (name != e.name) continue;
        e.entry();
        return true;
    }
    return false;
}

} // namespace game
