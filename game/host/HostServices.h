#pragma once

#include <string>

namespace game {

// Every call the game makes into the app's host layer (the activity and its pages). The calls are fire and
// forget unless they return a value; a host that cannot answer returns an empty text. The process has one
// installed host: the JNI bridge when the library is loaded by a JVM, the desktop host on the desktop,
// a recording fake in tests. Until one is installed a silent host stands in, so no caller has to check.
class HostServices {
public:
    // Event codes of doReactive.
    static constexpr int kEventStartUp = 2200;
    static constexpr int kEventScreenOpened = 2000;
    static constexpr int kEventScreenClosed = 2001;
    static constexpr int kEventFourthResult = 2002;
    static constexpr int kEventFifthResult = 2004;
    static constexpr int kEventRate = 1300;
    static constexpr int kEventMenuButton = 2300;
    static constexpr int kEventAskMenuPage = 251;
    static constexpr int kEventAskResultPage = 250;

    virtual ~HostServices() = default;

    // Device id and app key; asked for per server request.
    virtual std::string getUDID() = 0;
    virtual std::string getAPPKEY() = 0;
    virtual void doReactive(int code) = 0;
    // A short message shown to the player; text is UTF-8.
    virtual void doReactiveToast(const std::string& text) = 0;
    // from: 0 main menu, 1 result screen.
    virtual void doOpenMessage(int from) = 0;
    // The world-race page: the player's coins, then 0 main menu or 1 result screen.
    virtual void doOpenMessageVS(int coins, int from) = 0;
    // The opponent record the player chose on the host's page, "/"-separated.
    virtual std::string getEnemyInfos() = 0;
    virtual void upName(const std::string& name) = 0;
    virtual void doRanking(int bestScore, const std::string& name) = 0;
    virtual void doPKRanking(int level, const std::string& name) = 0;
    virtual void doOpenUrl() = 0;
    virtual void doOpenPKRank() = 0;
    virtual void doOpenVSRank() = 0;
    virtual void showShare() = 0;
    // Leaves the app.
    virtual void toQuitGame() = 0;
    // Where the result screen saves the picture the host shares after showShare: the phone's shared
    // storage unless the host keeps it elsewhere. Asked on the main thread; prints nothing.
    virtual std::string sharedPicturePath() { return "/sdcard/tmpshare.png"; }

    // The installed host, never null. Install once at start-up, before any other thread may call in.
    static HostServices& get();
    // Does not take ownership; the host must outlive every call. nullptr restores the silent host.
    static void install(HostServices* host);
};

} // namespace game
