#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace httplib {
struct Request;
}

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

    explicit RequestParams(const httplib::Request& request) : request_(request) {}

    // A device id: 1 to kMaxText bytes of UTF-8.
    std::string id(const char* key) const;
    // A name or other text: at most kMaxText bytes of UTF-8, possibly empty.
    std::string text(const char* key) const;
    // Like text, but any bytes (the name filter repairs them).
    std::string bytes(const char* key) const;
    // A text parameter that may be left out: "" then, and for one that is not UTF-8 or is too long.
    std::string optionalText(const char* key) const;
    // A request header ("" when absent).
    std::string header(const char* name) const;
    // A decimal integer within [low, high].
    int integer(const char* key, int low, int high) const;
    // When appKey is set, the "game" parameter must equal it (403 otherwise).
    void checkGame(const std::string& appKey) const;

private:
    const std::string& raw(const char* key) const;

    const httplib::Request& request_;
};

} // namespace server
