#pragma once

#include "engine/io/HttpClient.h"

#include <optional>
#include <string>

namespace engine {
class Ref;
}

namespace game {

// The revenge report the server has not acknowledged yet: its whole address under the setting
// "key_tijiao", or "-1" when nothing is pending. It is sent again before the message page opens.
// Because the address comes back from the settings file, only one addressed to the configured game
// server's revenge endpoint is ever sent; anything else is dropped. Frame thread (settings store).
class PendingReport {
public:
    static constexpr const char* kNone = "-1";

    static void store(const std::string& url);
    static void clear();
    // The pending address, or nothing. A stored value that is neither "-1" nor one of our revenge reports
    // is replaced by "-1" with one log line.
    static std::optional<std::string> pending();

    // What a send of the report came to. A 4xx answer is final (the server will never take this report,
    // an unknown record for one), so the report is dropped as on success; a failure that may pass (no
    // network, a time-out, 5xx) keeps it pending.
    enum class Outcome { Acknowledged, Refused, Failed };
    static Outcome settle(const engine::HttpResponse& response);

    // Tells the player, by a toast, that a send failed (try again later) or was refused (the score is not
    // recorded); nothing for an acknowledged one.
    static void tell(Outcome outcome);

    enum class From { MainMenu, ResultScreen };
    // The reply to a resend, logged the way its screen logs it, then settled.
    static Outcome readResend(From from, const engine::HttpResponse& response);
};

} // namespace game
