#pragma once

#include "engine/base/Ref.h"
#include "engine/io/HttpClient.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// The desktop host's side of the game server's own endpoints ("/host/..."): whether the server answers,
// the device's token (registered at start when there is none, before the game can make the device id
// public, and kept in the configuration file), the player's revenge candidates, the ranking values and
// the address of the ranking page. Requests go through the engine's HTTP client, so nothing here waits; every
// handler runs on the main thread, and the link stays alive until the last one has run. The token is never
// written to a log line.
class HostServerLink : public engine::Ref {
public:
    // One row of the message page, as the server lists it: a revenge candidate, or (record empty) a
    // revenge someone took on the player's record, with how it went for them.
    struct Message {
        std::string record; // "id/name/level/hero/course/score/incrementId", what getEnemyInfos hands over
        std::string name;
        int course = 0;
        int score = 0;
        long long time = 0; // unix seconds
        bool avenged = false;
        int outcome = 0; // of a revenge taken: 1 they won, 2 a draw, 0 they lost
    };
    using Params = std::vector<std::pair<std::string, std::string>>;
    using Answer = std::function<void(bool reachable)>;
    using MessagesHandler = std::function<void(std::optional<std::vector<Message>> messages)>;

    // The whole question "does the server answer" may take this long.
    static constexpr std::chrono::milliseconds kReachTimeout{3000};

    // gameServer: base address without a trailing slash; tokens: what the configuration file keeps (by
    // device id), written back there when a new one is registered.
    static HostServerLink* create(std::string gameServer, std::string configFile, std::string deviceId,
                                  std::map<std::string, std::string> tokens);

    // Answers true when the server's public ranking list comes back (status 200), false otherwise.
    void checkReachable(Answer answer);
    // The messages, newest first, or nothing when the server cannot be asked.
    void fetchMessages(engine::Ref* receiver, MessagesHandler handler);
    // Fire and forget: a failure is logged.
    void sendRanking(int bestScore, const std::string& name);
    void sendPkRanking(int level, const std::string& name);
    void sendName(const std::string& name);
    // The server's ranking page in the game's language, with a fragment naming its part ("" for the whole
    // page).
    std::string rankPageUrl(const std::string& fragment) const;

    // The server's message list, candidates and revenges taken merged newest first; false for anything
    // that is not one.
    static bool readMessages(const std::string& body, std::vector<Message>& out);
    // path?name=value&... with every value percent-encoded.
    static std::string address(const std::string& base, const std::string& path, const Params& params);

private:
    using TokenUse = std::function<void(const std::string* token)>;

    HostServerLink(std::string gameServer, std::string configFile, std::string deviceId,
                   std::map<std::string, std::string> tokens);
    // Runs use with the device's token, registering the device first when it has none; with nullptr when
    // there is none to be had.
    void withToken(TokenUse use);
    void registered(const engine::HttpResponse& response);
    void sendWithToken(const char* what, const std::string& path, Params params);

    std::string gameServer_;
    std::string configFile_;
    std::string deviceId_;
    std::map<std::string, std::string> tokens_;
    bool registering_ = false;
    std::vector<TokenUse> waiting_; // for the registration in flight
};

} // namespace desktop
