/*
 * Performs queued HTTP requests on a worker thread and hands the results back when another thread
 * asks for them. An exchange moves from send() into queued_, is taken out by run(), filled in by
 * perform() and put into completed_, where dispatchPendingReply() picks it up and calls its
 * handler. mutex_ guards both queues and transferring_, and is not held during a transfer or a
 * handler. cancelAll() stops and joins the worker before it empties the queues.
 */
#include "engine/io/HttpClient.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace engine {

namespace {

// What the curl callbacks share with perform(), which keeps it on its stack for the length of the
// transfer.
struct Transfer {
    std::string body;
    std::size_t maxBodySize = 0;
    bool bodyTooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& transfer = *static_cast<Transfer*>(userData);
    std::size_t length = size * count;
    // Checked before appending, so the stored body never exceeds the limit; a body of exactly
    // maxBodySize bytes is accepted. The flag tells perform() that this abort was the size limit
    // and not another write error.
    if (transfer.body.size() + length > transfer.maxBodySize) {
        transfer.bodyTooLarge = true;
        return 0; // curl aborts the transfer with a write error
    }
    transfer.body.append(data, length);
    return length;
}

// A nonzero result makes curl abort. curl calls this regularly even while no data arrives, so
// cancelAll() need not wait for a silent server's time-out.
int onProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(userData)->stopping->load() ? 1 : 0;
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

} // namespace

HttpClient& HttpClient::getInstance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    static std::once_flag once;
    // Global initialisation must come before other curl use and is shared by all clients, hence
    // one flag for the process.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpClient::~HttpClient() {
    cancelAll();
}

void HttpClient::cancelAll() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock although it is atomic: otherwise the worker could test its wait
        // condition, miss the change and then sleep through the notification.
        stopping_ = true;
    }
    wake_.notify_all();
    // After the join nothing else touches the queues on the worker's side, and worker_ is no
    // longer joinable, so the next send() starts a fresh thread.
    if (worker_.joinable()) worker_.join();
    std::deque<Exchange> dropped;
    std::deque<Exchange> undelivered;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(queued_);
        undelivered.swap(completed_);
        stopping_ = false;
    }
    // The receivers are released here, outside the lock: a dying screen may send.
}

void HttpClient::send(std::string url, Ref* receiver, Handler handler) {
    send(std::move(url), receiver, std::move(handler), std::chrono::milliseconds(0));
}

void HttpClient::send(std::string url, Ref* receiver, Handler handler, std::chrono::milliseconds timeout) {
    // The receiver is retained here, before the exchange becomes visible to the worker.
    Exchange exchange{std::move(url), RefPtr<Ref>(receiver), std::move(handler), {}, timeout.count()};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(std::move(exchange));
        if (!worker_.joinable()) worker_ = std::thread(&HttpClient::run, this);
    }
    wake_.notify_one();
}

bool HttpClient::dispatchPendingReply() {
    Exchange exchange;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (completed_.empty()) return false;
        exchange = std::move(completed_.front());
        completed_.pop_front();
    }
    // Runs without the lock, so a handler may itself call send() or the counting methods.
    if (exchange.handler) exchange.handler(exchange.response);
    return true; // the receiver is released as the exchange goes out of scope, after its handler
}

std::size_t HttpClient::readyReplyCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return completed_.size();
}

std::size_t HttpClient::outstandingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A request in transfer is in neither queue, so transferring_ stands in for it. The flag
    // changes under the same lock as the queues, so the count does not dip between the stages.
    return queued_.size() + (transferring_ ? 1 : 0) + completed_.size();
}

void HttpClient::run() {
    for (;;) {
        Exchange exchange;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            // Stopping is tested before the queue, so requests still waiting are left for
            // cancelAll() to drop instead of being performed.
            if (stopping_) return;
            exchange = std::move(queued_.front());
            queued_.pop_front();
            transferring_ = true;
        }
        exchange.response = perform(exchange.url, exchange.timeoutMs);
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

HttpResponse HttpClient::perform(const std::string& url, long long timeoutMs) {
    HttpResponse response;
    std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    if (!easy) {
        response.errorText = "cannot start a transfer";
        return response;
    }
    Transfer transfer;
    // The limit is copied once, so a setMaxBodySize() call during the transfer affects later
    // requests and the error text names the limit that applied.
    transfer.maxBodySize = maxBodySize_;
    transfer.stopping = &stopping_;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // The explicit empty body matters: a POST without POSTFIELDS makes curl fetch the body through
    // its read callback, which reads standard input by default.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Other schemes that curl may support, such as file, are refused.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request's own limit can shorten the client's limits but not extend them. With 30000 and
    // 60000 set, a request limit of 45000 gives 30000 for connecting and 45000 overall; 0 leaves
    // both as they are.
    auto limit = [timeoutMs](long long own) { return timeoutMs > 0 ? std::min(own, timeoutMs) : own; };
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limit(connectTimeoutMs_.load())));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limit(timeoutMs_.load())));
    // Signals for DNS time-outs do not mix with threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Progress reporting is off by default, and onProgress would not be called without this.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);

    CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = static_cast<int>(status);
    // Moved before the result is judged, so a failed exchange still carries the part that arrived.
    response.body = std::move(transfer.body);
    if (result != CURLE_OK) {
        if (transfer.bodyTooLarge) {
            response.errorText = "reply body larger than " + std::to_string(transfer.maxBodySize) + " bytes";
        } else {
            // curl may leave the buffer empty, in which case the general text for the code is
            // used.
            response.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        }
    } else if (status != 200) {
        response.errorText = "HTTP status " + std::to_string(status);
    } else {
        response.succeeded = true;
    }
    return response;
}

} // namespace engine
