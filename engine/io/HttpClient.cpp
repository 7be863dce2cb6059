/*
 * Carries requests from a queue, through one transfer at a time, to a list of finished replies,
 * with one mutex guarding the queue, the list and the transfer state. send() appends to the queue;
 * with a blocking transport the loop in run() takes exchanges from it, otherwise startNext() does.
 * Both file the answered exchange as completed, and dispatchPendingReply() later runs its handler.
 * cancelAll() empties every stage and leaves the client ready for new requests.
 */
#include "engine/io/HttpClient.h"

#include "engine/base/ReplyPump.h"

#include <algorithm>

namespace engine {

HttpClient& HttpClient::getInstance() {
    static HttpClient client;
    // The frame loop hands this client's replies over once a frame, from the moment it exists.
    static const bool pumped = (ReplyPump::install([] { return client.dispatchPendingReply(); }), true);
    (void)pumped;
    return client;
}

HttpClient::HttpClient() : HttpClient(HttpTransport::createDefault()) {}

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport) : transport_(std::move(transport)) {}

HttpClient::~HttpClient() {
    cancelAll();
}

void HttpClient::cancelAll() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // After the join no worker touches the exchanges, and worker_ is no longer joinable, so a
    // later send() starts a fresh thread.
    if (worker_.joinable()) worker_.join();
    if (!transport_->blocks()) transport_->cancel();
    std::deque<Exchange> dropped;
    std::deque<Exchange> undelivered;
    Exchange abandoned;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(queued_);
        undelivered.swap(completed_);
        if (!transport_->blocks()) {
            abandoned = std::move(current_);
            current_ = {};
            transferring_ = false;
            // An answer that still carries the old number is then ignored by the callback in
            // startNext().
            ++generation_;
        }
        // Cleared only after the join; earlier, the worker could miss the request to stop and wait
        // on.
        stopping_ = false;
    }
    // The receivers are released here, outside the lock: a dying screen may send.
}

void HttpClient::send(std::string url, Ref* receiver, Handler handler) {
    send(std::move(url), receiver, std::move(handler), std::chrono::milliseconds(0));
}

void HttpClient::send(std::string url, Ref* receiver, Handler handler, std::chrono::milliseconds timeout) {
    Exchange exchange{std::move(url), RefPtr<Ref>(receiver), std::move(handler), {}, timeout.count()};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(std::move(exchange));
        // Tested and started under the lock, so two threads sending at once cannot both start a
        // worker.
        if (transport_->blocks() && !worker_.joinable()) worker_ = std::thread(&HttpClient::run, this);
    }
    if (transport_->blocks()) {
        wake_.notify_one();
    } else {
        startNext();
    }
}

bool HttpClient::dispatchPendingReply() {
    Exchange exchange;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (completed_.empty()) return false;
        // Moved out so that the handler runs without the lock: a handler that calls send() would
        // otherwise deadlock on mutex_.
        exchange = std::move(completed_.front());
        completed_.pop_front();
    }
    if (exchange.handler) exchange.handler(exchange.response);
    return true; // the receiver is released as the exchange goes out of scope, after its handler
}

std::size_t HttpClient::readyReplyCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return completed_.size();
}

std::size_t HttpClient::outstandingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_.size() + (transferring_ ? 1 : 0) + completed_.size();
}

HttpTransport::Limits HttpClient::limitsFor(long long timeoutMs) const {
    // The request's limit can only shorten the client's. With the defaults, 45000 gives 30000 for
    // connecting and 45000 for the whole; 0 leaves 30000 and 60000.
    auto limit = [timeoutMs](long long own) { return timeoutMs > 0 ? std::min(own, timeoutMs) : own; };
    return {limit(connectTimeoutMs_.load()), limit(timeoutMs_.load()), maxBodySize_.load()};
}

void HttpClient::run() {
    for (;;) {
        Exchange exchange;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            // Stopping wins over waiting requests; cancelAll() drops those after the join.
            if (stopping_) return;
            exchange = std::move(queued_.front());
            queued_.pop_front();
            // Set under the same lock as the pop, so outstandingCount() never misses the exchange
            // between the two.
            transferring_ = true;
        }
        transport_->perform(exchange.url, limitsFor(exchange.timeoutMs), stopping_,
                            [&exchange](HttpResponse response) { exchange.response = std::move(response); });
        std::lock_guard<std::mutex> lock(mutex_);
        transferring_ = false;
        if (stopping_) {
            // Released by the destructor's thread with the rest, not here.
            queued_.push_back(std::move(exchange));
            return;
        }
        completed_.push_back(std::move(exchange));
    }
}

void HttpClient::startNext() {
    std::string url;
    HttpTransport::Limits limits;
    unsigned long long generation = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reached from send() and from the callback below; whichever finds a transfer under way
        // leaves, and that transfer's callback picks up the queue.
        if (transferring_ || queued_.empty()) return;
        current_ = std::move(queued_.front());
        queued_.pop_front();
        transferring_ = true;
        generation = ++generation_;
        // A copy, since current_ may be moved away by the answer or by cancelAll() once the lock
        // is released.
        url = current_.url;
        limits = limitsFor(current_.timeoutMs);
    }
    transport_->perform(url, limits, stopping_, [this, generation](HttpResponse response) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation != generation_) return;
            current_.response = std::move(response);
            completed_.push_back(std::move(current_));
            current_ = {};
            transferring_ = false;
        }
        // Called after the lock is released, because startNext() takes the same mutex.
        startNext();
    });
}

} // namespace engine
