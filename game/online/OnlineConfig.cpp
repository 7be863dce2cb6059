#include "game/online/OnlineConfig.h"

#include <mutex>

namespace game {

namespace {
std::mutex configMutex;
std::string gameBase = SKYLARKEN_GAME_SERVER;
std::string filterBase = SKYLARKEN_FILTER_SERVER;

std::string withoutTrailingSlash(std::string base) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}
} // namespace

void OnlineConfig::set(std::string gameServer, std::string filterServer) {
    gameServer = withoutTrailingSlash(std::move(gameServer));
    filterServer = withoutTrailingSlash(std::move(filterServer));
    std::lock_guard<std::mutex> lock(configMutex);
    gameBase = std::move(gameServer);
    filterBase = std::move(filterServer);
}

std::string OnlineConfig::gameServer() {
    std::lock_guard<std::mutex> lock(configMutex);
    return gameBase;
}

std::string OnlineConfig::filterServer() {
    std::lock_guard<std::mutex> lock(configMutex);
    return filterBase;
}

} // namespace game
