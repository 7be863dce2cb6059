/*
 * One settings entry holds at most one report, so storing a new one replaces the old. pending
 * yields an address to send, and settle decides from the answer whether the entry is cleared or
 * kept for another try. tell turns the same outcome into a toast.
 */
#include "game/online/PendingReport.h"

#include "engine/base/Log.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/kit/ScreenParts.h"
#include "game/online/ServerReplies.h"
#include "game/online/ServerUrls.h"

namespace game {

namespace {
constexpr int kFirstRefusal = 400;
constexpr int kLastRefusal = 499;
} // namespace

void PendingReport::store(const std::string& url) {
    UserDefault::saveDataByKeyValue(SettingsKeys::KEY_TIJIAO, url.c_str());
}

void PendingReport::clear() {
    store(kNone);
}

std::optional<std::string> PendingReport::pending() {
    std::string stored = UserDefault::getStrCfgByKey(SettingsKeys::KEY_TIJIAO);
    if (stored == kNone) return std::nullopt;
    // rfind with start position 0 can match only at the very beginning, so this asks whether the
    // stored text starts with the prefix.
    if (stored.rfind(ServerUrls::revengeRecordPrefix(), 0) == 0) return stored;
    ENGINE_LOG("pending report dropped: not an address of the configured game server");
    clear();
    return std::nullopt;
}

PendingReport::Outcome PendingReport::settle(const engine::HttpResponse& response) {
    if (ServerReplies::succeeded(response)) {
        clear();
        return Outcome::Acknowledged;
    }
    // Success has been ruled out above. A 404 lands here and clears the entry, while a 503, or a
    // status below 400, falls through and leaves it stored.
    if (response.statusCode >= kFirstRefusal && response.statusCode <= kLastRefusal) {
        ENGINE_LOG("pending report dropped: refused with status %d", response.statusCode);
        clear();
        return Outcome::Refused;
    }
    return Outcome::Failed;
}

void PendingReport::tell(Outcome outcome) {
    if (outcome == Outcome::Acknowledged) return;
    HostServices::get().doReactiveToast(
        ScreenParts::text(outcome == Outcome::Refused ? "report_rejected" : "pklianwan"));
}

PendingReport::Outcome PendingReport::readResend(From from, const engine::HttpResponse& response) {
    const bool succeeded = ServerReplies::succeeded(response);
    // Only the main menu's resend writes log lines here; the outcome is settled the same way for
    // both screens.
    if (from == From::MainMenu) {
        if (succeeded) {
            ENGINE_LOG("ResultLayer http = %s", response.body.c_str());
        } else {
            ENGINE_LOG("response failed");
            ENGINE_LOG("error buffer: %s", response.errorText.c_str());
        }
    }
    return settle(response);
}

} // namespace game
