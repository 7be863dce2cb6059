/*
 * Prepares and sends the reports of a finished online round. compose turns the round's mode flags
 * into addresses, the caller puts them in a Batch with its handlers, and start passes that to
 * handOver, on a worker thread where there are threads.
 */
#include "game/online/ResultReports.h"

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "game/app/AppState.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/online/PendingReport.h"
#include "game/online/ServerReplies.h"
#include "game/online/ServerRequest.h"
#include "game/online/ServerUrls.h"

namespace game {

void ResultReports::compose(const AppState& state, std::string& url, std::string& defenceUrl,
                            std::string& revengeUrl) {
    url = state.bInVS ? raceResult() : ServerUrls::scoreNews();
    defenceUrl = state.bInPVP ? ServerUrls::defenceRecord() : std::string();
    revengeUrl.clear();
    if (state.bInRevenge) {
        HostServices::get().upName(UserDefault::getStrCfgByKey(SettingsKeys::KEY_NAME));
        revengeUrl = ServerUrls::revengeRecord();
        PendingReport::store(revengeUrl);
    }
}

std::string ResultReports::raceResult() {
    const int score = UserDefault::getIntCfgByKey(SettingsKeys::USER_KEY_SCORE, 0);
    // The win is judged here from the stored score and the opponent's score in the app state, so
    // both must be final before the address is built.
    return ServerUrls::raceResult(score, ServerUrls::isWin(score, AppState::current()->iEnemyScore));
}

std::thread ResultReports::start(Batch batch) {
    if (!engine::Threads::available()) {
        // The hand-over never waits (the client only queues), so the frame thread can do it itself.
        handOver(batch);
        return {};
    }
    // The batch is moved into the closure, so the worker doesn't depend on the caller's strings or
    // handlers.
    return std::thread([batch = std::move(batch)] { handOver(batch); });
}

void ResultReports::handOver(const Batch& batch) {
    ServerRequest::send(batch.url, batch.receiver, batch.onReport);
    // The duel goes first: with both flags set, no revenge record is sent.
    if (batch.duel) {
        ServerRequest::send(batch.defenceUrl, batch.receiver, batch.onDefence);
    } else if (batch.revenge) {
        ServerRequest::send(batch.revengeUrl, batch.receiver, batch.onRevenge);
    }
}

bool ResultReports::readReply(const engine::HttpResponse& response) {
    if (ServerReplies::succeeded(response)) return true;
    ENGINE_LOG("error buffer: %s", response.errorText.c_str());
    return false;
}

} // namespace game
