/*
 * Keeps both server addresses in one object behind a mutex. set replaces the pair under a single
 * lock, and each getter returns a copy, so a caller's string is unaffected by later changes.
 */
#include "game/online/OnlineConfig.h"

#include <mutex>

namespace game {

namespace {
struct Bases {
    std::mutex mutex;
    std::string game = SKYLARKEN_GAME_SERVER;
    std::string filter = SKYLARKEN_FILTER_SERVER;
};

// Made on first use, so a reader during static initialisation finds the defaults.
Bases& bases() {
    static Bases instance;
    return instance;
}

// Drops every trailing slash: "host//" becomes "host", and a text of slashes alone becomes empty.
std::string withoutTrailingSlash(std::string base) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}
} // namespace

void OnlineConfig::set(std::string gameServer, std::string filterServer) {
    // Trimmed before locking, so readers wait only for two moves.
    gameServer = withoutTrailingSlash(std::move(gameServer));
    filterServer = withoutTrailingSlash(std::move(filterServer));
    Bases& b = bases();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.game = std::move(gameServer);
    b.filter = std::move(filterServer);
}

std::string OnlineConfig::gameServer() {
    Bases& b = bases();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.game;
}

std::string OnlineConfig::filterServer() {
    Bases& b = bases();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.filter;
}

} // namespace game
