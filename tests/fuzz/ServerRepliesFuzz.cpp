// The readers of the duel opponent, the race match, the live race's progress and verdict and the filtered
// name, each fed the input as the body of a completed 200 reply and of a failed one. Whatever the body, the
// course stored by the duel reader is one that exists, a race reply that is no match leaves the opponent
// alone, a verdict is one the protocol has, and nothing throws.
#include "engine/base/Log.h"
#include "engine/io/HttpResponse.h"
#include "game/app/AppState.h"
#include "game/online/ServerReplies.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>

namespace {

using game::ServerReplies;

auto opponent(const game::AppState& s) {
    return std::make_tuple(s.strEnemyDeviceID, s.strEnemyName, s.iEnemyRegion, s.iEnemyHeroId, s.iEnemyLevel,
                           s.iEnemyScore, s.iEnemyTollgate, s.iEnemyIsNPC);
}

void check(bool ok) {
    if (!ok) std::abort();
}

void readAll(const engine::HttpResponse& response) {
    game::AppState state;
    ServerReplies::readDuelOpponent(response, state);
    check(state.iEnemyTollgate >= 1 && state.iEnemyTollgate <= 10);
    const auto duel = opponent(state);
    ServerReplies::readDuelOpponent(response, state);
    check(opponent(state) == duel);

    const auto before = opponent(state);
    if (ServerReplies::readRaceReply(response, state)) {
        const auto matched = opponent(state);
        ServerReplies::readRaceOpponent(response, state);
        check(opponent(state) == matched);
    } else {
        check(opponent(state) == before);
    }

    const auto progress = ServerReplies::readRaceProgress(response);
    const auto again = ServerReplies::readRaceProgress(response);
    check(progress.vsScore == again.vsScore && progress.vsDone == again.vsDone);
    const int verdict = ServerReplies::readRaceVerdict(response, 2);
    check(verdict >= 0 && verdict <= 2);

    try {
        const std::string name = ServerReplies::readFilteredName(response);
        check(ServerReplies::readFilteredName(response) == name);
        check(name.size() <= response.body.size());
    } catch (...) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string body(reinterpret_cast<const char*>(data), size);
    const engine::HttpResponse ok{true, 200, body, ""};
    check(ServerReplies::succeeded(ok));
    readAll(ok);
    const engine::HttpResponse failed{false, 500, body, "fuzz: server error"};
    check(!ServerReplies::succeeded(failed));
    readAll(failed);
    return 0;
}
