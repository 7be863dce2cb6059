#pragma once

#include "desktop/HostServerLink.h"
#include "engine/base/RefPtr.h"

#include <functional>
#include <string>

namespace desktop {

// What the desktop host does with the game's calls beyond printing them, as a phone's host would:
// - events 251 and 250 (may the main menu's / result screen's page open?): asks the game server whether
//   it answers, without waiting, and gives the answer through the host entries (openGameMessageBox /
//   openResultMessageBox, 1 or 0) when the reply comes, on a later frame;
// - the world-race page and the message page (RacePage, MessagePage), over the game;
// - the ranking values and the name, to the server's own endpoints;
// - the ranking pages: the log line with the address, then the opener (the system browser in a window
//   session, a new tab in the browser's page);
// - the shared picture: its path in a toast;
// - the rating star (event 1300) and the main menu's extra button (event 2300): a page of their own
//   (InfoPage).
// Main thread only: the game makes these calls from its screens.
class HostPages {
public:
    // Opens a page of the server in a browser; empty where none can open (headless).
    using Opener = std::function<void(const std::string& url)>;

    // Offers the shared picture to the player's other apps; false where it could not (then a toast says
    // where the picture is).
    using Sharer = std::function<bool(const std::string& picture)>;

    // Keeps the message page's chosen record as the host's next answer to getEnemyInfos.
    using RecordKeeper = std::function<void(const std::string& record)>;

    HostPages(RecordKeeper keepRecord, HostServerLink* link, Opener opener);
    void setSharer(Sharer sharer) { sharer_ = std::move(sharer); }

    void askPage(int event);
    void openRacePage(int coins, int from);
    void openMessagePage(int from);
    void sendRanking(int bestScore, const std::string& name);
    void sendPkRanking(int level, const std::string& name);
    void sendName(const std::string& name);
    // fragment: the part of the ranking page ("" for all of it).
    void openRankPage(const std::string& fragment);
    void showShare(const std::string& picture);
    void openRatingPage();
    void openAboutPage();
    // The back key: closes the page that is up; false when none is.
    bool backKey();

private:
    RecordKeeper keepRecord_;
    engine::RefPtr<HostServerLink> link_;
    Opener opener_;
    Sharer sharer_;
};

} // namespace desktop
