#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/io/HttpResponse.h"
#include "engine/io/HttpTransport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// HTTP client: requests are performed one at a time in the order they were handed over, each a POST with
// an empty body, no extra headers and redirects not followed (a 3xx reply is a failure), by the platform's
// transport: on a worker thread of the client's own when it blocks (libcurl), else started and answered on
// the main thread (the browser's fetch). Replies come back to their handlers on the main thread through
// dispatchPendingReply(), which the frame loop calls once per frame, so handlers run one per frame in
// completion order and never beside the frame's own updates.
class HttpClient {
public:
    using Handler = std::function<void(const HttpResponse&)>;

    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{30000};
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};
    // A reply body beyond this makes the exchange a failure (an endless body cannot exhaust memory).
    static constexpr std::size_t kDefaultMaxBodySize = std::size_t{16} << 20;

    // The process-wide client that the Director pumps.
    static HttpClient& getInstance();

    HttpClient();
    explicit HttpClient(std::unique_ptr<HttpTransport> transport);
    // Aborts the transfer in progress and drops what is queued or undelivered; their handlers never run
    // and their receivers are released.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a request; callable from any thread. receiver (may be null) is retained here and released
    // after its handler has run, so a screen taken off the scene meanwhile stays alive for its reply.
    // The caller must keep the receiver alive until send() returns (reference counts are atomic, so the
    // retain may happen on any thread).
    void send(std::string url, Ref* receiver, Handler handler);
    // The same with a shorter limit for this request alone (connecting and the whole exchange), for a
    // quick question such as whether a server answers at all.
    void send(std::string url, Ref* receiver, Handler handler, std::chrono::milliseconds timeout);

    // Main thread: runs the handler of the oldest completed reply, if any, then releases its receiver.
    // Returns whether a handler ran.
    bool dispatchPendingReply();
    // Replies completed and waiting for dispatchPendingReply().
    std::size_t readyReplyCount() const;
    // Requests handed over whose handlers have not run yet: queued, in transfer or waiting for delivery.
    std::size_t outstandingCount() const;

    // Main thread, once no other thread sends: what the destructor does, now, so that the receivers die
    // while what their destructors use is still there (the process-wide client outlives the other
    // singletons). Requests sent afterwards are served again.
    void cancelAll();

    // Apply to requests started after the call.
    void setConnectTimeout(std::chrono::milliseconds timeout) { connectTimeoutMs_ = timeout.count(); }
    void setTimeout(std::chrono::milliseconds timeout) { timeoutMs_ = timeout.count(); }
    void setMaxBodySize(std::size_t bytes) { maxBodySize_ = bytes; }

private:
    struct Exchange {
        std::string url;
        RefPtr<Ref> receiver;
        Handler handler;
        HttpResponse response;
        long long timeoutMs = 0; // 0: the client's limits
    };

    HttpTransport::Limits limitsFor(long long timeoutMs) const;
    // The worker's loop, for a blocking transport.
    void run();
    // Main thread, for an asynchronous transport: starts the oldest queued exchange unless one is under way.
    void startNext();

    std::atomic<long long> connectTimeoutMs_{kDefaultConnectTimeout.count()};
    std::atomic<long long> timeoutMs_{kDefaultTimeout.count()};
    std::atomic<std::size_t> maxBodySize_{kDefaultMaxBodySize};
    std::atomic<bool> stopping_{false};
    std::unique_ptr<HttpTransport> transport_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Exchange> queued_;
    std::deque<Exchange> completed_;
    bool transferring_ = false;
    // Asynchronous transport: the exchange under way, and a count that tells its answer from a cancelled
    // one's.
    Exchange current_;
    unsigned long long generation_ = 0;
    std::thread worker_; // blocking transport: started by the first send()
};

} // namespace engine
