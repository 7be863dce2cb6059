/*
 * Talks to the game server for the desktop host: a reachability check, the device's registration,
 * the message list and the ranking and name reports. Requests that need the device's token go
 * through withToken, which runs them at once when tokens_ has one and otherwise queues them in
 * waiting_ behind a single registration. registered() then stores the new token and releases the
 * queue, with a null pointer if registration failed. The reachability check needs no token and
 * bypasses that queue.
 */
#include "desktop/HostServerLink.h"

#include "desktop/DesktopConfig.h"
#include "engine/base/Log.h"
#include "game/app/CommFunc.h"
#include "game/online/ServerUrls.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace desktop {

namespace {

// Accepts a number sent either as a JSON integer or as text: 12 and "12" both give 12. A missing
// key, a fraction, a boolean or text that does not start with a number gives 0, so callers cannot
// tell these from a real 0.
int intOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) return std::atoi(it->get<std::string>().c_str());
    return 0;
}

// A missing key and a value that is not a string both give the empty string, which callers treat
// as absent.
std::string textOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

HostServerLink* HostServerLink::create(std::string gameServer, std::string configFile, std::string deviceId,
                                       std::map<std::string, std::string> tokens) {
    auto* link = new HostServerLink(std::move(gameServer), std::move(configFile), std::move(deviceId),
                                    std::move(tokens));
    link->autorelease();
    // At once, before the game can make the device id public: the server registers no id it has seen.
    link->withToken([](const std::string*) {});
    return link;
}

HostServerLink::HostServerLink(std::string gameServer, std::string configFile, std::string deviceId,
                               std::map<std::string, std::string> tokens)
    : gameServer_(std::move(gameServer)), configFile_(std::move(configFile)), deviceId_(std::move(deviceId)),
      tokens_(std::move(tokens)) {}

// The first parameter is joined with '?' and later ones with '&': {id, a} and {token, b} give
// "?id=a&token=b". Names are appended unencoded, so they must be plain words; without parameters
// the result is just base + path.
std::string HostServerLink::address(const std::string& base, const std::string& path, const Params& params) {
    std::string url = base + path;
    char separator = '?';
    for (const auto& [name, value] : params) {
        url += separator;
        url += name;
        url += '=';
        url += game::ServerUrls::encode(value);
        separator = '&';
    }
    return url;
}

// The fragment goes after the query and is appended as it is; an empty one leaves out the '#' as
// well.
std::string HostServerLink::rankPageUrl(const std::string& fragment) const {
    return gameServer_ + "/rank?lang=" + game::CommFunc::getLanguageFiles().textSuffix +
           (fragment.empty() ? "" : "#" + fragment);
}

void HostServerLink::checkReachable(Answer answer) {
    engine::HttpClient::getInstance().send(
        gameServer_ + "/host/rankings", this,
        [answer = std::move(answer)](const engine::HttpResponse& response) {
            if (!response.succeeded)
                ENGINE_LOG("host: game server not reachable: %s", response.errorText.c_str());
            answer(response.succeeded);
        },
        kReachTimeout);
}

// The callback may run before this returns or on a later frame, so callers must not depend on
// either. The pointer it receives is good just for the duration of the call: it points into
// tokens_ or at a local of registered(), and users copy the text out at once.
void HostServerLink::withToken(TokenUse use) {
    if (auto it = tokens_.find(deviceId_); it != tokens_.end()) {
        use(&it->second);
        return;
    }
    waiting_.push_back(std::move(use));
    // A second registration for the same id would be refused, so later callers just wait for the
    // first: a name sent while the one begun in create() is in flight joins the queue and goes out
    // after its reply.
    if (registering_) return;
    registering_ = true;
    engine::HttpClient::getInstance().send(
        address(gameServer_, "/host/register", {{"id", deviceId_}}), this,
        [this](const engine::HttpResponse& response) { registered(response); });
}

void HostServerLink::registered(const engine::HttpResponse& response) {
    // Cleared before the queue runs: after a failure, a callback that calls withToken again can
    // then start a new registration instead of waiting on one that has ended.
    registering_ = false;
    std::string token;
    if (response.succeeded) {
        // With exceptions turned off, malformed text parses to a discarded value, which
        // is_object() rejects, so it ends up as an empty token.
        const nlohmann::json reply = nlohmann::json::parse(response.body, nullptr, false);
        if (reply.is_object()) token = textOf(reply, "token");
    }
    if (token.empty()) {
        // A 403 means this device id was registered before with a token this configuration lost.
        ENGINE_LOG("host: device %s not registered with the game server: %s", deviceId_.c_str(),
                   response.succeeded ? "no token in the reply" : response.errorText.c_str());
    } else {
        // Stored in memory first, so this session can use the token even if writing the
        // configuration file fails.
        tokens_[deviceId_] = token;
        if (!DesktopConfig::keepHostToken(configFile_, deviceId_, token))
            ENGINE_LOG("host: the device's token could not be kept in %s", configFile_.c_str());
    }
    // The queue is moved out before it runs, because a callback may reach withToken and append to
    // waiting_, which would invalidate the loop's iterators. clear() is needed since a moved-from
    // vector is not guaranteed to be empty.
    std::vector<TokenUse> waiting = std::move(waiting_);
    waiting_.clear();
    for (TokenUse& use : waiting)
        use(token.empty() ? nullptr : &token);
}

// Checks the reply's shape before touching out, so a false result leaves the caller's vector as it
// was. Single bad entries are skipped without failing the list, and an empty list is a valid
// answer.
bool HostServerLink::readMessages(const std::string& body, std::vector<Message>& out) {
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object()) return false;
    auto list = reply.find("messages");
    if (list == reply.end() || !list->is_array()) return false;
    out.clear();
    for (const nlohmann::json& entry : *list) {
        if (!entry.is_object()) continue;
        Message message;
        message.record = textOf(entry, "record");
        if (message.record.empty()) continue; // nothing to hand the game
        message.name = textOf(entry, "name");
        message.course = intOf(entry, "course");
        message.score = intOf(entry, "score");
        if (auto time = entry.find("time"); time != entry.end() && time->is_number_integer())
            message.time = time->get<long long>();
        message.avenged = intOf(entry, "avenged") != 0;
        out.push_back(std::move(message));
    }
    // A server without revenge reports lists none.
    if (auto reports = reply.find("reports"); reports != reply.end() && reports->is_array()) {
        for (const nlohmann::json& entry : *reports) {
            if (!entry.is_object()) continue;
            // The record stays empty, which is how a reader tells a report from a candidate.
            Message report;
            report.name = textOf(entry, "name");
            report.course = intOf(entry, "course");
            report.score = intOf(entry, "score");
            if (auto time = entry.find("time"); time != entry.end() && time->is_number_integer())
                report.time = time->get<long long>();
            report.outcome = intOf(entry, "outcome");
            out.push_back(std::move(report));
        }
    }
    // Stable, so rows with equal times keep their order, candidates before reports: candidates at
    // 50 and 20 and a report at 20 come out as 50, candidate 20, report 20. A row without a usable
    // time has 0 and sinks below the dated ones.
    std::stable_sort(out.begin(), out.end(),
                     [](const Message& a, const Message& b) { return a.time > b.time; });
    return true;
}

void HostServerLink::fetchMessages(engine::Ref* receiver, MessagesHandler handler) {
    // Holds the receiver while the request waits for a token; the HTTP client is not given it
    // until then.
    engine::RefPtr<engine::Ref> keep(receiver);
    withToken([this, keep, handler = std::move(handler)](const std::string* token) {
        if (!token) {
            handler(std::nullopt);
            return;
        }
        engine::HttpClient::getInstance().send(
            address(gameServer_, "/host/messages", {{"id", deviceId_}, {"token", *token}}), keep.get(),
            [handler](const engine::HttpResponse& response) {
                std::vector<Message> messages;
                if (response.succeeded && readMessages(response.body, messages)) {
                    handler(std::move(messages));
                    return;
                }
                ENGINE_LOG("host: message list not read: %s",
                           response.succeeded ? "not a message list" : response.errorText.c_str());
                handler(std::nullopt);
            });
    });
}

// Puts id and token ahead of the caller's parameters. what is captured as a bare pointer and read
// when the reply comes, so it must be a string literal or live as long.
void HostServerLink::sendWithToken(const char* what, const std::string& path, Params params) {
    withToken([this, what, path, params = std::move(params)](const std::string* token) {
        // The report is dropped without a line here, as registered() has already logged the
        // failure.
        if (!token) return;
        Params all{{"id", deviceId_}, {"token", *token}};
        all.insert(all.end(), params.begin(), params.end());
        engine::HttpClient::getInstance().send(
            address(gameServer_, path, all), this, [what](const engine::HttpResponse& response) {
                if (!response.succeeded)
                    ENGINE_LOG("host: %s not sent: %s", what, response.errorText.c_str());
            });
    });
}

void HostServerLink::sendRanking(int bestScore, const std::string& name) {
    sendWithToken("ranking", "/host/ranking", {{"score", std::to_string(bestScore)}, {"name", name}});
}

void HostServerLink::sendPkRanking(int level, const std::string& name) {
    sendWithToken("duel ranking", "/host/pkranking", {{"level", std::to_string(level)}, {"name", name}});
}

void HostServerLink::sendName(const std::string& name) {
    sendWithToken("name", "/host/name", {{"name", name}});
}

} // namespace desktop
