#pragma once

#include "GameStore.h"
#include "RankingsCache.h"

#include <nlohmann/json.hpp>
#include <string>

namespace server {

class GameServer;
class RequestParams;

// What the host's own pages need: the message page (a player's revenge candidates), the ranking lists
// and the reports behind them. Everything that reads or changes one player's data takes the device's
// token from /host/register (403 without it); /host/rankings and the /rank page are public.
class HostEndpoints {
public:
    explicit HostEndpoints(GameStore& store);

    void install(GameServer& server);

    nlohmann::json registerDevice(const RequestParams& params) const;
    nlohmann::json messages(const RequestParams& params) const;
    nlohmann::json ranking(const RequestParams& params) const;
    nlohmann::json duelRanking(const RequestParams& params) const;
    nlohmann::json rename(const RequestParams& params) const;
    nlohmann::json rankings(const RequestParams& params) const;

    // The record text the game takes for a revenge match: "id/name/level/hero/course/score/incrementId",
    // with any "/" inside a field written as a full-width solidus so the fields stay apart.
    static std::string recordText(const Message& message);

private:
    // The checked device id; throws a 403 RequestError unless "token" is the device's.
    std::string owner(const RequestParams& params) const;

    GameStore& store_;
    mutable RankingsCache rankings_;
};

} // namespace server
