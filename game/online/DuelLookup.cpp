/*
 * Each lookup draws a number from the shared ticket, and a reply is handed on only if the ticket
 * still accepts that number. start puts up the indicator and sets bInInitInfo; afterwards either
 * the screen passes the reply to read or it calls giveUp, and both take the indicator down. read
 * clears bInInitInfo itself only on failure.
 */
#include "game/online/DuelLookup.h"

#include "engine/base/Log.h"
#include "engine/io/HttpResponse.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Node.h"
#include "game/app/AppState.h"
#include "game/app/NotificationNames.h"
#include "game/host/HostServices.h"
#include "game/kit/ScreenParts.h"
#include "game/online/ServerReplies.h"
#include "game/online/ServerRequest.h"
#include "game/online/ServerUrls.h"
#include "game/online/WaitIndicator.h"

#include <string>
#include <utility>

namespace game {

void DuelLookup::start(engine::Node* screen, ReplyHandler onReply) {
    ScreenParts::state().bInInitInfo = true;
    WaitIndicator::show(screen);
    const std::string url = ServerUrls::duelLookup();
    ENGINE_LOG("=========> url %s", url.c_str());
    const unsigned latest = ticket.start();
    // The callback captures this, so the lookup has to outlive the request; passing the screen
    // that holds it along with the request ensures that.
    ServerRequest::send(url, screen,
                        [this, latest, onReply = std::move(onReply)](const engine::HttpResponse& reply) {
                            // Given up or asked again meanwhile: this answer belongs to no screen on the
                            // stage.
                            if (!ticket.take(latest)) {
                                ENGINE_LOG("=========> late lookup reply dropped");
                                return;
                            }
                            onReply(reply);
                        });
}

void DuelLookup::read(const engine::HttpResponse& reply, engine::Node* screen, const Outcome& outcome) {
    AppState& state = ScreenParts::state();
    if (!ServerReplies::succeeded(reply)) {
        ENGINE_LOG("=========>response fail");
        ENGINE_LOG("error buffer: %s", reply.errorText.c_str());
        HostServices::get().doReactiveToast(ScreenParts::text("pklianwan"));
        WaitIndicator::remove(screen);
        // The flag is cleared before the notification and before outcome.failed, so code run by
        // either already sees the lookup as over.
        state.bInInitInfo = false;
        engine::NotificationCenter::getInstance()->postNotification(notify::kPvpInitFail);
        outcome.failed();
        return;
    }
    ServerReplies::readDuelOpponent(reply, state);
    WaitIndicator::remove(screen);
    outcome.found();
}

void DuelLookup::giveUp(engine::Node* screen) {
    // Without a lookup in flight nothing is touched, so a screen can call this whenever it is
    // left.
    if (!ticket.isWaiting()) return;
    ticket.giveUp();
    WaitIndicator::remove(screen);
    ScreenParts::state().bInInitInfo = false;
}

} // namespace game
