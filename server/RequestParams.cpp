/*
 * Turns a query string and headers into checked values. parse decodes the query into pairs, and
 * the accessors build on one another: find looks a key up, raw demands it, bytes limits its
 * length, text checks its encoding and id refuses an empty one. A refusal is thrown as a
 * RequestError carrying the status to answer.
 */
#include "RequestParams.h"

#include "NameFilter.h"

#include <boost/url/grammar/ci_string.hpp>
#include <boost/url/parse_query.hpp>
// Boost.URL is built into this program from its sources, in this one place.
#include <algorithm>
#include <boost/url/src.hpp>
#include <charconv>

namespace server {

RequestParams::RequestParams(Pairs params, Pairs headers)
    : params_(std::move(params)), headers_(std::move(headers)) {}

RequestParams RequestParams::parse(std::string_view query, Pairs headers) {
    // Boost.URL 1.81 reads the last parameter on to the end of the string it finds in memory: it gets a copy
    // of its own, which ends where the query does.
    const std::string copy(query);
    // The result refers to the characters of copy, which must live until the loop below has
    // decoded them.
    auto parsed = boost::urls::parse_query(copy);
    if (!parsed) {
        throw RequestError(400, "the query is not valid");
    }
    boost::urls::encoding_opts plus;
    // Makes "a+b" decode to "a b"; a literal plus arrives as "%2B".
    plus.space_as_plus = true;
    Pairs params;
    for (const auto& param : *parsed) {
        // A key without "=" is stored with an empty value, so it counts as present.
        params.emplace_back(param.key.decode(plus),
                            param.has_value ? param.value.decode(plus) : std::string());
    }
    return RequestParams(std::move(params), std::move(headers));
}

// The first of repeated keys wins: "a=1&a=2" gives "1". The pointer leads into params_ and is good
// only as long as this object.
const std::string* RequestParams::find(const char* key) const {
    auto found =
        std::find_if(params_.begin(), params_.end(), [key](const auto& param) { return param.first == key; });
    return found == params_.end() ? nullptr : &found->second;
}

const std::string& RequestParams::raw(const char* key) const {
    const std::string* value = find(key);
    if (!value) {
        throw RequestError(400, std::string("missing parameter ") + key);
    }
    return *value;
}

std::string RequestParams::bytes(const char* key) const {
    const std::string& value = raw(key);
    // Counts bytes after decoding, not characters: 21 three-byte characters fit (63 bytes), 22 do
    // not (66).
    if (value.size() > kMaxText) {
        throw RequestError(400, std::string("parameter ") + key + " is longer than 64 bytes");
    }
    return value;
}

std::string RequestParams::text(const char* key) const {
    std::string value = bytes(key);
    if (!NameFilter::validUtf8(value)) {
        throw RequestError(400, std::string("parameter ") + key + " is not UTF-8");
    }
    if (value.find('\0') != std::string::npos) {
        throw RequestError(400, std::string("parameter ") + key + " holds a NUL byte");
    }
    return value;
}

std::string RequestParams::optionalText(const char* key) const {
    const std::string* value = find(key);
    if (!value || value->size() > kMaxText || !NameFilter::validUtf8(*value)) {
        return "";
    }
    return *value;
}

// Names are compared without regard to case, and the first match is returned.
std::string RequestParams::header(const char* name) const {
    auto found = std::find_if(headers_.begin(), headers_.end(), [name](const auto& field) {
        return boost::urls::grammar::ci_is_equal(field.first, name);
    });
    return found == headers_.end() ? std::string() : found->second;
}

std::string RequestParams::id(const char* key) const {
    std::string value = text(key);
    if (value.empty()) {
        throw RequestError(400, std::string("parameter ") + key + " is empty");
    }
    return value;
}

int RequestParams::integer(const char* key, int low, int high) const {
    const std::string& value = raw(key);
    long long number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character that does not fit, so end exposes "12abc". The range
    // is tested as long long, before narrowing: 4294967297 is refused rather than wrapping to 1.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < low ||
        number > high) {
        throw RequestError(400, std::string("parameter ") + key + " must be an integer from " +
                                    std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(number);
}

int RequestParams::optionalInteger(const char* key, int low, int high, int fallback) const {
    // Only an absent parameter takes the fallback; one that is present but empty or malformed
    // still throws.
    return find(key) ? integer(key, low, high) : fallback;
}

void RequestParams::checkGame(const std::string& appKey) const {
    // Read before appKey is looked at, so a request without "game" gets 400 even when any game is
    // accepted.
    const std::string& game = raw("game");
    if (!appKey.empty() && game != appKey) {
        throw RequestError(403, "unknown game");
    }
}

} // namespace server
