#pragma once

#include "GameStore.h"
#include "NameFilter.h"
#include "NpcTable.h"

#include <nlohmann/json.hpp>
#include <string>

namespace server {

class GameServer;
class RequestParams;

// The game's endpoints (badges, duel lookup, world-race matchmaking and results, score news, defence
// and revenge records) and the name filter, all answered from the store.
class GameEndpoints {
public:
    // Level, score and other bounds every parameter is checked against.
    static constexpr int kMaxLevel = 999;
    static constexpr int kMaxScore = 1000000;
    static constexpr int kHeroes = 28;
    static constexpr int kCourses = 10;
    static constexpr int kRegions = 2;
    static constexpr std::size_t kDuelChoices = 10; // nearest records a duel opponent is drawn from

    // appKey empty: any "game" is accepted.
    GameEndpoints(GameStore& store, const NpcTable& npcs, const NameFilter& filter, std::string appKey);

    void install(GameServer& server);

    nlohmann::json messageBadge(const RequestParams& params) const;
    nlohmann::json raceBadge(const RequestParams& params) const;
    nlohmann::json duelLookup(const RequestParams& params) const;
    nlohmann::json racePoll(const RequestParams& params) const;
    // Answers the server's verdict too: "isWin" and the partner's final "vsScore" it was decided against.
    nlohmann::json raceResult(const RequestParams& params) const;
    // A live race's progress report ("done" 1 on the last, which may be left out before): the partner's
    // latest "vsScore" and "vsDone"; 404 for a pairing the server did not make or a race already reported.
    nlohmann::json raceProgress(const RequestParams& params) const;
    nlohmann::json scoreNews(const RequestParams& params) const;
    nlohmann::json defence(const RequestParams& params) const;
    nlohmann::json revenge(const RequestParams& params) const;
    nlohmann::json filterName(const RequestParams& params) const;

private:
    GameStore& store_;
    const NpcTable& npcs_;
    const NameFilter& filter_;
    std::string appKey_;
};

} // namespace server
