/*
 * Turns the servers' JSON replies into plain values: the opponent readers write into the app
 * state's opponent record, the others return what they read. None of the readers looks at the
 * transfer or the status, so callers ask succeeded first. Each reader parses the body afresh. The
 * duel and race readers fill overlapping but different fields, and a field that one of them does
 * not write keeps its earlier value.
 */
#include "game/online/ServerReplies.h"

#include "engine/base/Log.h"
#include "engine/data/JsonObject.h"
#include "game/app/AppState.h"

namespace game {

namespace {
constexpr int kStatusOk = 200;
constexpr int kFirstCourse = 1;
constexpr int kLastCourse = 10;

engine::JsonObject body(const engine::HttpResponse& response) {
    return engine::JsonObject::parse(response.body, "server reply");
}
} // namespace

bool ServerReplies::succeeded(const engine::HttpResponse& response) {
    return response.succeeded && response.statusCode == kStatusOk;
}

int ServerReplies::readNotify(const engine::HttpResponse& response) {
    return body(response).getInt("notify", 0);
}

void ServerReplies::readDuelOpponent(const engine::HttpResponse& response, AppState& state) {
    const engine::JsonObject reply = body(response);
    state.strEnemyDeviceID = reply.getString("id", kDefaultDuelId);
    state.strEnemyName = reply.getString("name", "test");
    state.iEnemyHeroId = reply.getInt("hero", 1);
    state.iEnemyLevel = reply.getInt("level", 1);
    state.iEnemyScore = reply.getInt("score", 1);
    const int course = reply.getInt("tollgate", kFirstCourse);
    // Course 10 is kept, while 0 and 11 both become 1; a reply without a course ends as 1 too.
    state.iEnemyTollgate = course < kFirstCourse || course > kLastCourse ? kFirstCourse : course;
    ENGINE_LOG("========> name:%s id:%d ; lv : %d; score : %d ;tollgate: %d", state.strEnemyName.c_str(),
               state.iEnemyHeroId, state.iEnemyLevel, state.iEnemyScore, state.iEnemyTollgate);
}

bool ServerReplies::readRaceReply(const engine::HttpResponse& response, AppState& state) {
    // A reply that is no match returns before anything is stored, so the polls of a waiting radar
    // leave the opponent record as it was.
    if (body(response).getInt("online", 0) == 0) return false;
    readRaceOpponent(response, state);
    return true;
}

void ServerReplies::readRaceOpponent(const engine::HttpResponse& response, AppState& state) {
    const engine::JsonObject reply = body(response);
    state.strEnemyDeviceID = reply.getString("id", kDefaultRaceId);
    state.strEnemyName = reply.getString("name", "888");
    state.iEnemyRegion = reply.getInt("region", 1);
    state.iEnemyHeroId = reply.getInt("heroId", 8);
    state.iEnemyLevel = reply.getInt("level", 8);
    state.iEnemyScore = reply.getInt("score", 8);
    state.iEnemyIsNPC = reply.getInt("isNPC", 1);
}

ServerReplies::RaceProgress ServerReplies::readRaceProgress(const engine::HttpResponse& response) {
    const engine::JsonObject reply = body(response);
    return {reply.getInt("vsScore", 0), reply.getInt("vsDone", 0) != 0};
}

int ServerReplies::readRaceVerdict(const engine::HttpResponse& response, int fallback) {
    const int verdict = body(response).getInt("isWin", fallback);
    // Only 0, 1 and 2 pass, the codes ServerUrls::isWin gives; a 3 with fallback 2 yields 2. The
    // fallback itself is not checked.
    return verdict >= 0 && verdict <= 2 ? verdict : fallback;
}

std::string ServerReplies::readFilteredName(const engine::HttpResponse& response) {
    const engine::JsonObject reply = body(response);
    ENGINE_LOG("==== retcode %d", reply.getInt("retcode", 0));
    return reply.getObject("data").getString("name", "");
}

} // namespace game
