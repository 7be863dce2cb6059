/*
 * Forwards a request to the HTTP client's shared instance, moving the address and the handler
 * along.
 */
#include "game/online/ServerRequest.h"

namespace game {

void ServerRequest::send(std::string url, engine::Ref* receiver, engine::HttpClient::Handler handler) {
    engine::HttpClient::getInstance().send(std::move(url), receiver, std::move(handler));
}

} // namespace game
