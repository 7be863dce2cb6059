#pragma once

#include <string>

namespace game {

// The base addresses of the game server and the name-filter server: scheme, host and optional port,
// without a trailing slash ("http://127.0.0.1:8680"). Until set() runs they hold the build's defaults
// (SKYLARKEN_GAME_SERVER, SKYLARKEN_FILTER_SERVER). Any thread may read them while another sets them.
class OnlineConfig {
public:
    // Trailing slashes are dropped, so a path can always be appended.
    static void set(std::string gameServer, std::string filterServer);
    static std::string gameServer();
    static std::string filterServer();
};

} // namespace game
