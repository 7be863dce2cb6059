#pragma once

#include "engine/io/HttpClient.h"

#include <string>
#include <thread>

namespace engine {
class Ref;
}

namespace game {

class AppState;

// The reports the result screen sends after an online round: the score news or the world race's result,
// then the duel's defence record or the revenge record. They are composed on the frame thread and handed
// to the HTTP client by a short-lived worker that reads only its own copy of them.
class ResultReports {
public:
    // What one result screen sends, fixed before its worker starts.
    struct Batch {
        std::string url;
        std::string defenceUrl;
        std::string revengeUrl;
        bool duel = false;
        bool revenge = false;
        // Kept alive by the HTTP client from its hand-over until its handler ran; the caller keeps it alive
        // until the worker has ended.
        engine::Ref* receiver = nullptr;
        engine::HttpClient::Handler onReport;
        engine::HttpClient::Handler onDefence;
        engine::HttpClient::Handler onRevenge;
    };

    // The addresses for the round just played (frame thread): url is the score news, or the race result in
    // a world race; defenceUrl in a duel; in a revenge match the player's name goes to the host first and
    // revengeUrl is stored as the pending report. An address a mode does not send is left empty.
    static void compose(const AppState& state, std::string& url, std::string& defenceUrl,
                        std::string& revengeUrl);
    // The world race's result for the score just stored.
    static std::string raceResult();

    // Starts the worker; the returned thread must be joined before the receiver may go. Where the platform
    // has no threads the hand-over is done at once and the thread returned is not joinable.
    static std::thread start(Batch batch);
    // The worker's body: the report first, then the defence record in a duel, otherwise the revenge record
    // in a revenge match.
    static void handOver(const Batch& batch);
    // A report's or defence record's reply: whether it succeeded; a failure is logged.
    static bool readReply(const engine::HttpResponse& response);
};

} // namespace game
