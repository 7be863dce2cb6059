/*
 * Keeps a single report address in the settings: store overwrites the previous one, pending checks
 * it before handing it out, and readResend clears it after a success. A failed resend leaves it in
 * place for another try.
 */
#include "game/online/PendingReport.h"

#include "engine/base/Log.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/online/ServerReplies.h"
#include "game/online/ServerUrls.h"

namespace game {

void PendingReport::store(const std::string& url) {
    UserDefault::saveDataByKeyValue(SettingsKeys::KEY_TIJIAO, url.c_str());
}

void PendingReport::clear() {
    store(kNone);
}

std::optional<std::string> PendingReport::pending() {
    std::string stored = UserDefault::getStrCfgByKey(SettingsKeys::KEY_TIJIAO);
    if (stored == kNone) return std::nullopt;
    // With position 0, rfind can match only at the start, so this is a prefix test; the address
    // elsewhere in the text does not count.
    if (stored.rfind(ServerUrls::revengeRecordPrefix(), 0) == 0) return stored;
    ENGINE_LOG("pending report dropped: not an address of the configured game server");
    clear();
    return std::nullopt;
}

bool PendingReport::readResend(From from, const engine::HttpResponse& response) {
    if (!ServerReplies::succeeded(response)) {
        if (from == From::MainMenu) {
            ENGINE_LOG("response failed");
            ENGINE_LOG("error buffer: %s", response.errorText.c_str());
        }
        return false;
    }
    if (from == From::MainMenu) ENGINE_LOG("ResultLayer http = %s", response.body.c_str());
    clear();
    return true;
}

} // namespace game
