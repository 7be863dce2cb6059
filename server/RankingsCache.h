#pragma once

#include "GameStore.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace server {

// The ranking lists read from the store at most once per kRefresh, however many ask: they are public and
// the same for everyone, and reading them counts every race result.
class RankingsCache {
public:
    static constexpr std::chrono::seconds kRefresh{1};

    explicit RankingsCache(GameStore& store) : store_(store) {}

    Rankings get();

private:
    GameStore& store_;
    std::mutex mutex_;
    std::optional<Rankings> rankings_;
    std::chrono::steady_clock::time_point read_;
};

} // namespace server
