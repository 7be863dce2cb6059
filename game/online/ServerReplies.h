#pragma once

#include "engine/io/HttpResponse.h"

#include <string>

namespace game {

class AppState;

// How the game reads the servers' replies. A body is read as a JSON object with keys in any letter case;
// a body that is not an object, or a key of the wrong JSON type, reads as absent, and an absent key takes
// the protocol's default. Frame thread, like the handlers that call these.
class ServerReplies {
public:
    static constexpr const char* kDefaultDuelId = "D82A3B8C-E6B4-4842-B325-BBC1547914F2";
    static constexpr const char* kDefaultRaceId = "8888-8888-8888-8888-8888";

    // The transfer completed and the status is exactly 200; only then is a body worth reading.
    static bool succeeded(const engine::HttpResponse& response);
    // "notify" of a badge poll (0 when absent); the badge shows only for 1.
    static int readNotify(const engine::HttpResponse& response);
    // A duel opponent into the opponent record. A course outside 1..10 is stored as 1, so the duel always
    // plays a course that exists. Logs what it read.
    static void readDuelOpponent(const engine::HttpResponse& response, AppState& state);
    // Whether a matchmaking reply is a match ("online" other than 0); stores the opponent only then.
    static bool readRaceReply(const engine::HttpResponse& response, AppState& state);
    // A race opponent into the opponent record, whatever "online" says (the last poll of a run takes
    // whoever the server offers).
    static void readRaceOpponent(const engine::HttpResponse& response, AppState& state);
    // A live race's progress reply: the partner's latest score and whether it is final.
    struct RaceProgress {
        int vsScore = 0;
        bool vsDone = false;
    };
    static RaceProgress readRaceProgress(const engine::HttpResponse& response);
    // The server's verdict in a race result's reply ("isWin"), or fallback from a server that gives none.
    static int readRaceVerdict(const engine::HttpResponse& response, int fallback);
    // The cleaned name, "data" then "name" ("" when absent); logs "retcode".
    static std::string readFilteredName(const engine::HttpResponse& response);
};

} // namespace game
