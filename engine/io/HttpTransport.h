#pragma once

#include "engine/io/HttpResponse.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// How the HTTP client moves one exchange: a POST with an empty body, no extra headers, redirects not
// followed (a 3xx reply is a failure), succeeded only for a completed transfer with status 200. A blocking
// transport (libcurl) runs on the client's worker thread; an asynchronous one (the browser's fetch) is
// started on the main thread and answers there later, so nothing waits on the network either way.
class HttpTransport {
public:
    struct Limits {
        long long connectTimeoutMs = 0;
        long long timeoutMs = 0;
        // A reply body beyond this makes the exchange a failure.
        std::size_t maxBodySize = 0;
    };
    using Done = std::function<void(HttpResponse)>;

    virtual ~HttpTransport() = default;

    // The transport of this platform: each platform's transport source defines it, and a build links one.
    static std::unique_ptr<HttpTransport> createDefault();

    // True when perform() returns only once the exchange has ended.
    virtual bool blocks() const = 0;
    // Performs one exchange and calls done exactly once: before returning when blocks(), else later on the
    // main thread. stopping turning true asks a blocking transfer to give up early.
    virtual void perform(const std::string& url, const Limits& limits, const std::atomic<bool>& stopping,
                         Done done) = 0;
    // Abandons the asynchronous exchange in progress, if any: its done is never called.
    virtual void cancel() {}
};

} // namespace engine
