/*
 * Answers the game's calls to its host. Each call first goes to stdout as a "HOST ..." line; then
 * a getter returns text, while the other calls are passed to the pages object or to a sink. One
 * mutex guards the replies, the sinks, the enemy record and the output, and it is not recursive,
 * so no method may call print() or answer() while holding it.
 */
#include "desktop/DesktopHost.h"

#include "desktop/HostPages.h"
#include "engine/io/FileUtils.h"

#include <cstdio>

namespace desktop {

DesktopHost::DesktopHost(std::string deviceId, std::string appKey)
    : deviceId_(std::move(deviceId)), appKey_(std::move(appKey)) {}

void DesktopHost::setReply(const std::string& name, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[name] = text;
}

void DesktopHost::setToastSink(ToastSink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    toast_ = std::move(sink);
}

void DesktopHost::setEnemyInfos(const std::string& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    enemyInfos_ = record;
}

void DesktopHost::setQuitSink(QuitSink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = std::move(sink);
}

void DesktopHost::print(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fprintf(stdout, "HOST %s\n", line.c_str());
    // Flushed per line, so a program reading stdout through a pipe sees each call at once instead
    // of when the buffer fills.
    std::fflush(stdout);
}

std::string DesktopHost::answer(const char* name, const std::string& fallback) {
    // Must come before the lock below: print() takes the same mutex and would deadlock.
    print(name);
    std::lock_guard<std::mutex> lock(mutex_);
    auto reply = replies_.find(name);
    // A reply set for this name wins over the fallback, even when its text is empty.
    return reply != replies_.end() ? reply->second : fallback;
}

std::string DesktopHost::getUDID() {
    return answer("getUDID", deviceId_);
}
std::string DesktopHost::getAPPKEY() {
    return answer("getAPPKEY", appKey_);
}
std::string DesktopHost::getEnemyInfos() {
    std::string chosen;
    {
        // Copied in a scope of its own, because answer() locks the mutex again. The record is not
        // cleared, so repeated calls get it until setEnemyInfos() replaces it.
        std::lock_guard<std::mutex> lock(mutex_);
        chosen = enemyInfos_;
    }
    return answer("getEnemyInfos", chosen);
}

void DesktopHost::doReactive(int code) {
    print("doReactive " + std::to_string(code));
    // Without pages the call is only logged; codes not matched below are also just logged.
    if (!pages_) return;
    if (code == kEventAskMenuPage || code == kEventAskResultPage) pages_->askPage(code);
    if (code == kEventRate) pages_->openRatingPage();
    if (code == kEventMenuButton) pages_->openAboutPage();
}

void DesktopHost::doReactiveToast(const std::string& text) {
    print("doReactiveToast " + text);
    ToastSink sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The sink is copied under the lock and called after it is released, so it may call back
        // into this object without deadlocking.
        sink = toast_;
    }
    if (sink) sink(text);
}

void DesktopHost::doOpenMessage(int from) {
    print("doOpenMessage " + std::to_string(from));
    if (pages_) pages_->openMessagePage(from);
}
void DesktopHost::doOpenMessageVS(int coins, int from) {
    print("doOpenMessageVS " + std::to_string(coins) + " " + std::to_string(from));
    if (pages_) pages_->openRacePage(coins, from);
}
void DesktopHost::upName(const std::string& name) {
    print("upName " + name);
    if (pages_) pages_->sendName(name);
}
void DesktopHost::doRanking(int bestScore, const std::string& name) {
    print("doRanking " + std::to_string(bestScore) + " " + name);
    if (pages_) pages_->sendRanking(bestScore, name);
}
void DesktopHost::doPKRanking(int level, const std::string& name) {
    print("doPKRanking " + std::to_string(level) + " " + name);
    if (pages_) pages_->sendPkRanking(level, name);
}
void DesktopHost::doOpenUrl() {
    print("doOpenUrl");
    if (pages_) pages_->openRankPage("");
}
void DesktopHost::doOpenPKRank() {
    print("doOpenPKRank");
    if (pages_) pages_->openRankPage("duel");
}
void DesktopHost::doOpenVSRank() {
    print("doOpenVSRank");
    if (pages_) pages_->openRankPage("race");
}
void DesktopHost::showShare() {
    print("showShare");
    if (pages_) pages_->showShare(sharedPicturePath());
}
void DesktopHost::toQuitGame() {
    print("toQuitGame");
    QuitSink sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sink = quit_;
    }
    // Called unlocked, as with the toast; without a sink the request is only printed.
    if (sink) sink();
}

std::string DesktopHost::sharedPicturePath() {
    return engine::FileUtils::getInstance().getWritablePath() + "tmpshare.png";
}

} // namespace desktop
