#pragma once

#include <optional>
#include <string_view>

namespace game {

// What the host layer calls on the native side. The storing entries may arrive on any host thread: each
// stores its data, then its flag (release ordering), into the app state; the screens pick the flags up on
// their next frame. An entry that arrives before the application object exists is logged and dropped,
// except setMusicEnable, whose value is kept for the start-up that follows.
class HostEntries {
public:
    // Answer to event 251: open the main menu's message box, argument true when arg is 1.
    static void openGameMessageBox(int arg);
    // Answer to event 250: the same for the result screen.
    static void openResultMessageBox(int arg);
    // World race requested from the main menu / the result screen: type 1 when arg is 1, else 2.
    static void goLeiDaV(int arg);
    static void reGoLeiDaV(int arg);
    // Revenge match requested from the main menu / the result screen; asks the host for the opponent.
    static void goRevenge();
    static void reRevenge();
    static void checkVsMsg();
    static void updateMessageTag();
    static void SavePic();
    static void ShowAd();
    // The host's sound switch, 1 = on; read once at start-up.
    static void setMusicEnable(int enable);
    // The back key, and the end of the game: handed to the frame thread, they act at the next frame, so no
    // host thread touches the scene.
    static void backPressed();
    static void quitGame();

    // Calls an entry by its name, for the test driver. arg is required by the entries that take one and
    // ignored by the others. Returns false for an unknown name or a missing argument.
    static bool call(std::string_view name, std::optional<int> arg);
};

} // namespace game
