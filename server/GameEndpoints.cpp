/*
 * Turns query parameters into range-checked values, hands them to the store and shapes what comes
 * back as JSON. install() ties each URL to one method; the server then calls them from several
 * threads at once, so they are const and keep nothing between requests except through the store. A
 * race goes from racePoll() through raceProgress() to raceResult(); defence() gives out an
 * incrementId, and revenge() takes one. Where the store offers no real player, an NPC can stand
 * in. All but filterName() check the game before reading any parameter.
 */
#include "GameEndpoints.h"

#include "GameServer.h"
#include "RequestParams.h"

#include <limits>
#include <random>

namespace server {

namespace {

// One generator per thread: handlers run in parallel, and a shared engine would need a lock. It is
// seeded once, on the thread's first call.
std::mt19937& random() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

// Picks one of the NPC's names with equal chance. names must not be empty: size() - 1 would wrap
// round to the largest index.
const std::string& anyName(const NpcTable::Npc& npc) {
    std::uniform_int_distribution<std::size_t> language(0, npc.names.size() - 1);
    return npc.names[language(random())];
}

} // namespace

// The store, the NPC table and the filter are held by reference and must outlive this object; only
// the key is owned.
GameEndpoints::GameEndpoints(GameStore& store, const NpcTable& npcs, const NameFilter& filter,
                             std::string appKey)
    : store_(store), npcs_(npcs), filter_(filter), appKey_(std::move(appKey)) {}

void GameEndpoints::install(GameServer& server) {
    // Wraps a member function as the plain callable that route() takes. The callable keeps this,
    // so the object must stay where it is for as long as the server can call it.
    auto bind = [this](nlohmann::json (GameEndpoints::*handler)(const RequestParams&) const) {
        return [this, handler](const RequestParams& params) { return (this->*handler)(params); };
    };
    server.route("/quillnest/notify.php", bind(&GameEndpoints::messageBadge));
    server.route("/quillnest/worldrace/notify.php", bind(&GameEndpoints::raceBadge));
    server.route("/quillnest/getpkinfo.php", bind(&GameEndpoints::duelLookup));
    server.route("/quillnest/worldrace/getpkinfo.php", bind(&GameEndpoints::racePoll));
    server.route("/quillnest/worldrace/setpkinfo.php", bind(&GameEndpoints::raceResult));
    server.route("/quillnest/worldrace/progress.php", bind(&GameEndpoints::raceProgress));
    server.route("/quillnest/setusernews.php", bind(&GameEndpoints::scoreNews));
    server.route("/quillnest/defend.php", bind(&GameEndpoints::defence));
    server.route("/quillnest/enemy.php", bind(&GameEndpoints::revenge));
    server.route("/service/filtername.php", bind(&GameEndpoints::filterName));
}

nlohmann::json GameEndpoints::messageBadge(const RequestParams& params) const {
    params.checkGame(appKey_);
    // The reply carries the number 1 or 0, not a JSON boolean.
    return {{"notify", store_.messageBadge(params.id("id")) ? 1 : 0}};
}

nlohmann::json GameEndpoints::raceBadge(const RequestParams& params) const {
    params.checkGame(appKey_);
    return {{"notify", store_.raceBadge(params.id("id")) ? 1 : 0}};
}

nlohmann::json GameEndpoints::duelLookup(const RequestParams& params) const {
    params.checkGame(appKey_);
    std::string id = params.id("id");
    int level = params.integer("level", 0, kMaxLevel);
    auto candidates = store_.duelCandidates(id, level, static_cast<int>(kDuelChoices));
    // Drawing among the candidates instead of taking the first varies the opponents. The check
    // also keeps size() - 1 from wrapping.
    if (!candidates.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
        const DuelRecord& record = candidates[pick(random())];
        return {{"id", record.id},       {"name", record.name},   {"hero", record.hero},
                {"level", record.level}, {"score", record.score}, {"tollgate", record.course}};
    }
    const auto& npc = npcs_.nearest(level, random());
    std::uniform_int_distribution<int> course(1, kCourses);
    // Courses count from 1 but scores from 0: course 10 reads scores[9], so an NPC needs kCourses
    // scores.
    int tollgate = course(random());
    return {{"id", npc.id},
            {"name", anyName(npc)},
            {"hero", npc.hero},
            {"level", npc.level},
            {"score", npc.scores[static_cast<std::size_t>(tollgate - 1)]},
            {"tollgate", tollgate}};
}

// One step of matchmaking that a client polls. A real partner from the store comes first; failing
// that, a last poll gets an NPC and an earlier one an answer with online 0.
nlohmann::json GameEndpoints::racePoll(const RequestParams& params) const {
    params.checkGame(appKey_);
    RacePoll poll;
    poll.id = params.id("id");
    poll.region = params.integer("region", 1, kRegions);
    poll.first = params.integer("from", 0, 1) == 1;
    poll.name = params.text("name");
    poll.hero = params.integer("heroId", 1, kHeroes);
    poll.last = params.integer("isOnline", 0, 1) == 1;
    poll.level = params.integer("lv", 0, kMaxLevel);
    // A partner may have no score yet; then one is made up from the partner's level, so the reply
    // always holds a number.
    if (auto partner = store_.racePoll(poll)) {
        return {{"online", 1},
                {"id", partner->id},
                {"name", partner->name},
                {"region", partner->region},
                {"heroId", partner->hero},
                {"level", partner->level},
                {"score", partner->score ? *partner->score : npcs_.scoreFor(partner->level)},
                {"isNPC", 0}};
    }
    if (poll.last) {
        const auto& npc = npcs_.nearest(poll.level, random());
        // The store hears of the pairing before the reply leaves, so the client's later reports
        // cannot arrive ahead of it.
        store_.npcPaired(poll.id, npc.id, poll.region);
        return {{"online", 1},
                {"id", npc.id},
                {"name", anyName(npc)},
                {"region", poll.region},
                {"heroId", npc.hero},
                {"level", npc.level},
                {"score", npcs_.scoreFor(npc.level)},
                {"isNPC", 1}};
    }
    // Every field stays present with a neutral value; heroId is 1 because hero numbers start
    // there.
    return {{"online", 0}, {"id", ""},   {"name", ""}, {"region", poll.region},
            {"heroId", 1}, {"level", 0}, {"score", 0}, {"isNPC", 0}};
}

nlohmann::json GameEndpoints::raceResult(const RequestParams& params) const {
    params.checkGame(appKey_);
    RaceResult result;
    result.id = params.id("id");
    result.partnerId = params.id("vsId");
    result.region = params.integer("region", 1, kRegions);
    result.level = params.integer("level", 0, kMaxLevel);
    result.name = params.text("name");
    result.partnerName = params.text("vsName");
    result.score = params.integer("score", 0, kMaxScore);
    result.partnerScore = params.integer("vsScore", 0, kMaxScore);
    result.hero = params.integer("heroId", 1, kHeroes);
    result.partnerHero = params.integer("vsHeroId", 1, kHeroes);
    result.isWin = params.integer("isWin", 0, 2);
    const RaceVerdict verdict = store_.raceResult(result);
    // Both values come from the verdict and may differ from the isWin and vsScore the client sent.
    return {{"ok", 1}, {"isWin", verdict.isWin}, {"vsScore", verdict.partnerScore}};
}

nlohmann::json GameEndpoints::raceProgress(const RequestParams& params) const {
    params.checkGame(appKey_);
    std::string id = params.id("id");
    std::string partnerId = params.id("vsId");
    int score = params.integer("score", 0, kMaxScore);
    bool done = params.optionalInteger("done", 0, 1, 0) == 1;
    auto progress = store_.raceProgress(id, partnerId, score, done);
    // No progress means the store has no such race to update; the server's route wrapper turns the
    // exception into the 404 reply.
    if (!progress) {
        throw RequestError(404, "no such race");
    }
    return {{"vsScore", progress->vsScore}, {"vsDone", progress->vsDone ? 1 : 0}};
}

nlohmann::json GameEndpoints::scoreNews(const RequestParams& params) const {
    params.checkGame(appKey_);
    // enemyId is left unset: unlike in defence(), which fills the same type, this score names no
    // opponent.
    DuelResult news;
    news.id = params.id("id");
    news.name = params.text("name");
    news.level = params.integer("level", 0, kMaxLevel);
    news.hero = params.integer("hero", 1, kHeroes);
    news.course = params.integer("tollgate", 1, kCourses);
    news.score = params.integer("score", 0, kMaxScore);
    news.isWin = params.integer("isWin", 0, 2);
    store_.scoreNews(news);
    return {{"ok", 1}};
}

nlohmann::json GameEndpoints::defence(const RequestParams& params) const {
    params.checkGame(appKey_);
    DuelResult record;
    record.id = params.id("id");
    record.enemyId = params.id("enemyId");
    record.level = params.integer("level", 0, kMaxLevel);
    record.name = params.text("name");
    record.hero = params.integer("hero", 1, kHeroes);
    record.course = params.integer("tollgate", 1, kCourses);
    record.score = params.integer("score", 0, kMaxScore);
    // Tested before the store is called, so a refused request leaves no record behind.
    if (record.enemyId == record.id) {
        throw RequestError(400, "a player cannot defend against itself");
    }
    // The client has to keep this number: revenge() asks for it along with both ids.
    return {{"ok", 1}, {"incrementId", store_.defence(record)}};
}

nlohmann::json GameEndpoints::revenge(const RequestParams& params) const {
    params.checkGame(appKey_);
    std::string id = params.id("id");
    // level and name are the opponent's; they are checked but the defence record already holds them.
    params.integer("level", 0, kMaxLevel);
    params.text("name");
    int isWin = params.integer("isWin", 0, 2);
    std::string enemyId = params.id("enemyId");
    // Numbers start at 1, so 0 or a negative one is outside the accepted range and is never looked
    // up.
    int incrementId = params.integer("incrementId", 1, std::numeric_limits<int>::max());
    if (store_.revenge(id, enemyId, incrementId, isWin) == GameStore::Revenge::NoSuchRecord) {
        throw RequestError(404, "no such defence record");
    }
    return {{"ok", 1}};
}

nlohmann::json GameEndpoints::filterName(const RequestParams& params) const {
    // No game check here, and the name is read with bytes() where the other methods use text().
    // The reply nests its result under data, beside a retcode of 0.
    return {{"retcode", 0}, {"data", {{"name", filter_.clean(params.bytes("name"))}}}};
}

} // namespace server
