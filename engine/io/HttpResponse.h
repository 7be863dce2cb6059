#pragma once

#include <string>

namespace engine {

// What the HTTP client hands a handler. succeeded is true only for a completed transfer with status
// exactly 200; the body is kept either way.
struct HttpResponse {
    bool succeeded = false;
    // 0 when no status line arrived (no connection, time-out before the reply).
    int statusCode = 0;
    // Raw bytes, not terminated.
    std::string body;
    // Why the exchange failed, for the log; empty on success.
    std::string errorText;
};

} // namespace engine
