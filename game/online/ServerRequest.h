#pragma once

#include "engine/io/HttpClient.h"

#include <string>

namespace engine {
class Ref;
}

namespace game {

// Hands one request to the engine's HTTP client: a POST with an empty body to url, redirects not
// followed, the client's time-outs. receiver (may be null) stays alive until handler has run on the frame
// thread, even when it left the scene meanwhile. Callable from any thread; the caller keeps receiver alive
// until send returns.
class ServerRequest {
public:
    static void send(std::string url, engine::Ref* receiver, engine::HttpClient::Handler handler);
};

} // namespace game
