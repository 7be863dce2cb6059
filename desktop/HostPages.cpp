/*
 * Turns the game's host calls into pages, server requests and browser openings. Pages are created
 * here and handed to HostPage::show, which fails when no scene is running; that is logged and the
 * call otherwise has no effect. Server work is passed on to the shared link_, and answers return
 * to the game through HostEntries.
 */
#include "desktop/HostPages.h"

#include "desktop/DesktopToast.h"
#include "desktop/HostPage.h"
#include "desktop/HostTexts.h"
#include "desktop/InfoPage.h"
#include "desktop/MessagePage.h"
#include "desktop/RacePage.h"
#include "engine/base/Log.h"
#include "game/api/HostEntries.h"
#include "game/host/HostServices.h"

namespace desktop {

HostPages::HostPages(RecordKeeper keepRecord, HostServerLink* link, Opener opener)
    : keepRecord_(std::move(keepRecord)), link_(link), opener_(std::move(opener)) {}

// The event is captured by value because the answer arrives after this call has returned. An event
// other than kEventAskMenuPage is answered as the result screen's question.
void HostPages::askPage(int event) {
    link_->checkReachable([event](bool reachable) {
        if (event == game::HostServices::kEventAskMenuPage)
            game::HostEntries::openGameMessageBox(reachable ? 1 : 0);
        else
            game::HostEntries::openResultMessageBox(reachable ? 1 : 0);
    });
}

void HostPages::openRacePage(int coins, int from) {
    if (!HostPage::show(RacePage::create(coins, from))) ENGINE_LOG("host: no scene for the world-race page");
}

void HostPages::openMessagePage(int from) {
    MessagePage* page = MessagePage::create(link_.get(), [this, from](const std::string& record) {
        // The record is kept before the game is told to start, so that it is already in place when
        // the game asks for its opponent.
        keepRecord_(record);
        if (from == 0)
            game::HostEntries::goRevenge();
        else
            game::HostEntries::reRevenge();
    });
    if (!HostPage::show(page)) ENGINE_LOG("host: no scene for the message page");
}

void HostPages::sendRanking(int bestScore, const std::string& name) {
    link_->sendRanking(bestScore, name);
}

void HostPages::sendPkRanking(int level, const std::string& name) {
    link_->sendPkRanking(level, name);
}

void HostPages::sendName(const std::string& name) {
    link_->sendName(name);
}

void HostPages::openRankPage(const std::string& fragment) {
    const std::string url = link_->rankPageUrl(fragment);
    ENGINE_LOG("host: ranking page %s", url.c_str());
    if (opener_) opener_(url);
}

void HostPages::showShare(const std::string& picture) {
    // The toast appears both when no sharer is set and when the sharer reports false.
    if (sharer_ && sharer_(picture)) return;
    DesktopToast::show(HostTexts::get(HostTexts::Key::Shared, {picture}));
}

void HostPages::openRatingPage() {
    if (!HostPage::show(InfoPage::createRating())) ENGINE_LOG("host: no scene for the rating page");
}

void HostPages::openAboutPage() {
    if (!HostPage::show(InfoPage::createAbout())) ENGINE_LOG("host: no scene for the about page");
}

bool HostPages::backKey() {
    return HostPage::closeCurrent();
}

} // namespace desktop
