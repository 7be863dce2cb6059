#include "RequestParams.h"

#include "NameFilter.h"

#include <httplib.h>

#include <charconv>

namespace server {

const std::string& RequestParams::raw(const char* key) const {
    auto found = request_.params.find(key);
    if (found == request_.params.end()) {
        throw RequestError(400, std::string("missing parameter ") + key);
    }
    return found->second;
}

std::string RequestParams::bytes(const char* key) const {
    const std::string& value = raw(key);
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
    return value;
}

std::string RequestParams::optionalText(const char* key) const {
    auto found = request_.params.find(key);
    if (found == request_.params.end() || found->second.size() > kMaxText ||
        !NameFilter::validUtf8(found->second)) {
        return "";
    }
    return found->second;
}

std::string RequestParams::header(const char* name) const {
    return request_.get_header_value(name);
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
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < low ||
        number > high) {
        throw RequestError(400, std::string("parameter ") + key + " must be an integer from " + std::to_string(low) +
                                    " to " + std::to_string(high));
    }
    return static_cast<int>(number);
}

void RequestParams::checkGame(const std::string& appKey) const {
    const std::string& game = raw("game");
    if (!appKey.empty() && game != appKey) {
        throw RequestError(403, "unknown game");
    }
}

} // namespace server
