/*
 * Serves the host's own JSON routes and the /rank page on top of GameStore. install ties each path
 * to a handler. Apart from registration, a handler for one player's data first calls owner, which
 * turns the id and token parameters into a checked id, and then makes its store calls with that
 * id. The public lists, as JSON and as HTML, both come from the shared rankings_ cache.
 * Registration has to come first, since it hands out the token the other player routes ask for.
 */
#include "HostEndpoints.h"

#include "DeviceToken.h"
#include "GameEndpoints.h"
#include "GameServer.h"
#include "RankPage.h"
#include "RequestParams.h"

namespace server {

namespace {

// Goes byte by byte, which is enough for UTF-8: the byte of "/" never occurs inside a longer
// character. Each slash grows from one byte to three, so "a/b" comes out five bytes long.
std::string withoutSlash(const std::string& field) {
    std::string out;
    for (char c : field) {
        out += c == '/' ? std::string("\xef\xbc\x8f") : std::string(1, c);
    }
    return out;
}

// Ranks are positions counted from 1, so the list must come in ranking order, and two equal values
// still get different ranks. An empty list gives [] and not null, because out starts as an array.
nlohmann::json entries(const std::vector<RankEntry>& list, const char* valueKey) {
    nlohmann::json out = nlohmann::json::array();
    int rank = 0;
    for (const auto& entry : list) {
        out.push_back({{"rank", ++rank}, {"name", entry.name}, {valueKey, entry.value}});
    }
    return out;
}

} // namespace

HostEndpoints::HostEndpoints(GameStore& store) : store_(store), rankings_(store) {}

void HostEndpoints::install(GameServer& server) {
    // The returned lambda keeps this as a plain pointer, so the HostEndpoints object has to stay
    // at its address for as long as the server may call these routes.
    auto bind = [this](nlohmann::json (HostEndpoints::*handler)(const RequestParams&) const) {
        return [this, handler](const RequestParams& params) { return (this->*handler)(params); };
    };
    server.route("/host/register", bind(&HostEndpoints::registerDevice));
    server.route("/host/messages", bind(&HostEndpoints::messages));
    server.route("/host/ranking", bind(&HostEndpoints::ranking));
    server.route("/host/pkranking", bind(&HostEndpoints::duelRanking));
    server.route("/host/name", bind(&HostEndpoints::rename));
    server.route("/host/rankings", bind(&HostEndpoints::rankings));
    server.page("/rank", [this](const RequestParams& params) {
        return RankPage::render(rankings_.get(), RankPageTexts::choose(params.optionalText("lang"),
                                                                       params.header("Accept-Language")));
    });
}

std::string HostEndpoints::owner(const RequestParams& params) const {
    std::string id = params.id("id");
    std::string token = params.text("token");
    if (!DeviceToken::matches(token, store_.tokenHash(id))) {
        throw RequestError(403, "wrong token for this device");
    }
    return id;
}

// The fields are told apart by position, so their order is fixed. Only the id and the name can
// hold a slash; the rest are numbers. Enemy p7 named A, level 12, hero 3, course 4, score 900,
// incrementId 55 gives p7/A/12/3/4/900/55.
std::string HostEndpoints::recordText(const Message& message) {
    return withoutSlash(message.enemyId) + "/" + withoutSlash(message.name) + "/" +
           std::to_string(message.level) + "/" + std::to_string(message.hero) + "/" +
           std::to_string(message.course) + "/" + std::to_string(message.score) + "/" +
           std::to_string(message.incrementId);
}

// The plain token leaves in this one reply and the store gets just its hash, so the client has to
// keep it. A second call for the same id is refused and the token generated for it is dropped.
nlohmann::json HostEndpoints::registerDevice(const RequestParams& params) const {
    std::string id = params.id("id");
    std::string token = DeviceToken::generate();
    if (!store_.registerDevice(id, DeviceToken::hash(token))) {
        throw RequestError(403, "this device is registered already or has played before registering");
    }
    return {{"token", token}};
}

nlohmann::json HostEndpoints::messages(const RequestParams& params) const {
    const std::string id = owner(params);
    // What lights the message badge is on the page: the revenges taken on the player's records too.
    nlohmann::json reports = nlohmann::json::array();
    for (const auto& report : store_.revengeReports(id)) {
        // Indexed by outcome, so the order must stay 0 lost, 1 won, 2 drew; a number outside the
        // table reads as "lost".
        static const char* const kOutcomes[] = {"lost", "won", "drew"};
        const char* outcome =
            report.outcome >= 0 && report.outcome <= 2 ? kOutcomes[report.outcome] : kOutcomes[0];
        reports.push_back({{"name", report.name},
                           {"line", report.name + " took revenge on course " + std::to_string(report.course) +
                                        " and " + outcome},
                           {"course", report.course},
                           {"score", report.score},
                           {"outcome", report.outcome},
                           {"time", report.time}});
    }
    nlohmann::json list = nlohmann::json::array();
    // openMessages also marks the player's messages read, so it runs after the reports, which
    // light the badge until then, have been fetched.
    for (const auto& message : store_.openMessages(id)) {
        std::string line = message.name + " (level " + std::to_string(message.level) +
                           ") played your course " + std::to_string(message.course) + " and scored " +
                           std::to_string(message.score) + (message.avenged ? "; avenged" : "");
        list.push_back({{"record", recordText(message)},
                        {"line", line},
                        {"enemyId", message.enemyId},
                        {"name", message.name},
                        {"level", message.level},
                        {"hero", message.hero},
                        {"course", message.course},
                        {"score", message.score},
                        {"incrementId", message.incrementId},
                        {"time", message.time},
                        {"avenged", message.avenged ? 1 : 0}});
    }
    return {{"messages", list}, {"reports", reports}};
}

nlohmann::json HostEndpoints::ranking(const RequestParams& params) const {
    std::string id = owner(params);
    store_.reportScore(id, params.text("name"), params.integer("score", 0, GameEndpoints::kMaxScore));
    return {{"ok", 1}};
}

nlohmann::json HostEndpoints::duelRanking(const RequestParams& params) const {
    std::string id = owner(params);
    store_.reportLevel(id, params.text("name"), params.integer("level", 0, GameEndpoints::kMaxLevel));
    return {{"ok", 1}};
}

nlohmann::json HostEndpoints::rename(const RequestParams& params) const {
    std::string id = owner(params);
    store_.rename(id, params.text("name"));
    return {{"ok", 1}};
}

nlohmann::json HostEndpoints::rankings(const RequestParams&) const {
    Rankings lists = rankings_.get();
    // race[0] is region 1 and race[1] is region 2, so the JSON keys are one higher than the
    // indexes.
    return {{"normal", entries(lists.normal, "score")},
            {"duel", entries(lists.duel, "level")},
            {"race", {{"1", entries(lists.race[0], "wins")}, {"2", entries(lists.race[1], "wins")}}}};
}

} // namespace server
