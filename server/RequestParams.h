#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// A request refused before anything was stored: the status (4xx) and a message for the JSON reply.
class RequestError : public std::runtime_error {
public:
    RequestError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// The checked query parameters of one request; every accessor throws RequestError (400) for a missing
// or bad value.
class RequestParams {
public:
    static constexpr std::size_t kMaxText = 64; // bytes
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // Decoded parameters, and the request's headers (names in any case).
    explicit RequestParams(Pairs params, Pairs headers = {});
    // The parameters of query (the part of the target after "?", percent-encoded, "+" for a space);
    // throws RequestError (400) when it is not a valid query.
    static RequestParams parse(std::string_view query, Pairs headers = {});

    // A device id: 1 to kMaxText bytes of UTF-8.
    std::string id(const char* key) const;
    // A name or other text: at most kMaxText bytes of UTF-8 without NUL, possibly empty. SQLite would
    // keep a NUL and PostgreSQL refuse it, so it is refused here for both.
    std::string text(const char* key) const;
    // Like text, but any bytes (the name filter repairs them).
    std::string bytes(const char* key) const;
    // A text parameter that may be left out: "" then, and for one that is not UTF-8 or is too long.
    std::string optionalText(const char* key) const;
    // A request header ("" when absent).
    std::string header(const char* name) const;
    // A decimal integer within [low, high].
    int integer(const char* key, int low, int high) const;
    // The same, or fallback when the parameter is left out.
    int optionalInteger(const char* key, int low, int high, int fallback) const;
    // When appKey is set, the "game" parameter must equal it (403 otherwise).
    void checkGame(const std::string& appKey) const;

private:
    const std::string* find(const char* key) const;
    const std::string& raw(const char* key) const;

    Pairs params_;
    Pairs headers_;
};

} // namespace server
