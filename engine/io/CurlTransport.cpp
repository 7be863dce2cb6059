/*
 * Sends an empty POST with libcurl and blocks the calling thread until it ends. A Transfer on
 * perform's stack links it with the two curl callbacks: one collects the body up to the size
 * limit, the other polls the stop flag. Done is called once on each path, on the calling thread.
 */
#include "engine/io/CurlTransport.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace engine {

namespace {

struct Transfer {
    std::string body;
    std::size_t maxBodySize = 0;
    bool bodyTooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

// The check comes before the append, so the body never grows past the limit: with a limit of 10
// and 8 bytes held, a chunk of 2 fits, while a chunk of 3 is dropped whole.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& transfer = *static_cast<Transfer*>(userData);
    std::size_t length = size * count;
    if (transfer.body.size() + length > transfer.maxBodySize) {
        transfer.bodyTooLarge = true;
        return 0; // curl aborts the transfer with a write error
    }
    transfer.body.append(data, length);
    return length;
}

// A nonzero return makes curl abort the transfer, so setting the flag from another thread ends a
// running perform early.
int onProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(userData)->stopping->load() ? 1 : 0;
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

} // namespace

std::unique_ptr<HttpTransport> HttpTransport::createDefault() {
    return std::make_unique<CurlTransport>();
}

CurlTransport::CurlTransport() {
    // Shared by all instances, so transports built on several threads still initialise curl once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlTransport::perform(const std::string& url, const Limits& limits, const std::atomic<bool>& stopping,
                            Done done) {
    HttpResponse response;
    std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    if (!easy) {
        response.errorText = "cannot start a transfer";
        done(std::move(response));
        return;
    }
    Transfer transfer;
    transfer.maxBodySize = limits.maxBodySize;
    transfer.stopping = &stopping;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // Without POSTFIELDS, curl would take the body from its read callback, by default standard
    // input.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    // A redirect is not followed; its 3xx status is reported as a failure below.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeoutMs));
    // Signals for DNS time-outs do not mix with threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);

    CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = static_cast<int>(status);
    // Handed over on failure too, so an error reply keeps its body and an aborted one the part
    // received.
    response.body = std::move(transfer.body);
    if (result != CURLE_OK) {
        if (transfer.bodyTooLarge) {
            response.errorText = "reply body larger than " + std::to_string(transfer.maxBodySize) + " bytes";
        } else {
            response.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        }
    } else if (status != 200) {
        response.errorText = "HTTP status " + std::to_string(status);
    } else {
        response.succeeded = true;
    }
    done(std::move(response));
}

} // namespace engine
