#pragma once

#include "engine/io/HttpClient.h"

#include <optional>

namespace engine {
class Ref;
}

namespace game {

// The main menu's two badge polls: whether the message page and the world race have news for the player.
// Frame thread.
class BadgePoll {
public:
    enum class Kind { Message, Race };

    // Sends the poll (with its log lines); handler runs on the frame thread, receiver kept alive until then.
    static void send(Kind kind, engine::Ref* receiver, engine::HttpClient::Handler handler);
    // A poll's reply, logged: whether the badge shows ("notify" exactly 1), or nothing when the poll failed
    // and the badge stays as it is.
    static std::optional<bool> read(Kind kind, const engine::HttpResponse& response);
};

} // namespace game
