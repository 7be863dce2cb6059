/*
 * Sends the menu's badge polls and turns their replies into a yes, a no or no answer. Both kinds
 * share one path and differ in address and log text.
 */
#include "game/online/BadgePoll.h"

#include "engine/base/Log.h"
#include "game/online/ServerReplies.h"
#include "game/online/ServerRequest.h"
#include "game/online/ServerUrls.h"

#include <string>

namespace game {

void BadgePoll::send(Kind kind, engine::Ref* receiver, engine::HttpClient::Handler handler) {
    std::string url;
    if (kind == Kind::Message) {
        ENGINE_LOG("====== checkMessage");
        url = ServerUrls::messageBadge();
        ENGINE_LOG("===checkMessage==%s", url.c_str());
    } else {
        url = ServerUrls::raceBadge();
        ENGINE_LOG("suril====%s", url.c_str());
    }
    ServerRequest::send(std::move(url), receiver, std::move(handler));
}

// The transport is checked before the body is read, so a failed request gives an empty result, not
// false. After success, notify 1 gives true, while 0 or 2 gives false.
std::optional<bool> BadgePoll::read(Kind kind, const engine::HttpResponse& response) {
    ENGINE_LOG("response code: %d", response.statusCode);
    if (!ServerReplies::succeeded(response)) {
        ENGINE_LOG("response failed");
        ENGINE_LOG("error buffer: %s", response.errorText.c_str());
        return std::nullopt;
    }
    ENGINE_LOG("index_0 = %s", response.body.c_str());
    const int notify = ServerReplies::readNotify(response);
    if (kind == Kind::Message) {
        ENGINE_LOG("=======战斗提醒标签===%d====", notify);
    } else {
        ENGINE_LOG("=======竞赛提醒标签===%d====", notify);
    }
    return notify == 1;
}

} // namespace game
