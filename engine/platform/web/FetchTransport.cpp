/*
 * Sends HTTP POST requests with an empty body through the browser's fetch() and returns without
 * waiting. perform files the callback under an id and starts the script, which later calls the
 * exported function at the end with that id; answer then finds the callback, builds the response
 * and runs it. The script keeps its own table under the same ids, so cancelling has to clear both
 * sides.
 */
#include "engine/platform/web/FetchTransport.h"

#include <emscripten.h>

#include <memory>
#include <string>

namespace engine {

namespace {

// The exchange runs in the page's script; its end calls back into skylarken_fetch_answer.
EM_JS(void, startFetch, (int id, const char* url, double timeoutMs, double maxBody), {
    const address = UTF8ToString(url);
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), timeoutMs);
    Module.skylarkenFetches = Module.skylarkenFetches || {};
    Module.skylarkenFetches[id] = {controller, timer};
    const finish = (status, bytes, error) => {
        clearTimeout(timer);
        if (!Module.skylarkenFetches[id]) return; // cancelled
        delete Module.skylarkenFetches[id];
        const length = bytes ? bytes.length : 0;
        const body = _malloc(length + 1);
        if (length) HEAPU8.set(bytes, body);
        const errorText = error ? allocateUTF8(error) : 0;
        _skylarken_fetch_answer(id, status, body, length, errorText);
        _free(body);
        if (errorText) _free(errorText);
    };
    fetch(address, {method: "POST", body: "", redirect: "manual", cache: "no-store", signal: controller.signal})
        .then(async (response) => {
            if (response.type === "opaqueredirect") return finish(0, null, "redirect not followed");
            const bytes = new Uint8Array(await response.arrayBuffer());
            if (bytes.length > maxBody) return finish(response.status, null, "reply body larger than " + maxBody + " bytes");
            finish(response.status, bytes, response.status === 200 ? "" : "HTTP status " + response.status);
        })
        .catch((error) => finish(0, null, controller.signal.aborted ? "timed out" : String(error && error.message || error)));
});

// The entry is removed before the abort, so when the aborted fetch rejects, finish sees no entry
// and makes no call back. An id that has already finished is ignored.
EM_JS(void, abortFetch, (int id), {
    const fetchState = Module.skylarkenFetches && Module.skylarkenFetches[id];
    if (!fetchState) return;
    delete Module.skylarkenFetches[id];
    clearTimeout(fetchState.timer);
    fetchState.controller.abort();
});

} // namespace

FetchTransport* FetchTransport::instance_ = nullptr;

std::unique_ptr<HttpTransport> HttpTransport::createDefault() {
    return std::make_unique<FetchTransport>();
}

FetchTransport::~FetchTransport() {
    cancel();
    if (instance_ == this) instance_ = nullptr;
}

// Answers reach the object that called perform last, through instance_. The cancellation flag is
// not read here; cancel() is what stops an exchange.
void FetchTransport::perform(const std::string& url, const Limits& limits, const std::atomic<bool>&, Done done) {
    instance_ = this;
    const int id = nextId_++;
    pending_.emplace(id, std::move(done));
    // fetch() has no connect limit of its own: the exchange's limit covers the connection too.
    startFetch(id, url.c_str(), static_cast<double>(limits.timeoutMs), static_cast<double>(limits.maxBodySize));
}

// Callbacks of cancelled exchanges are dropped without being run.
void FetchTransport::cancel() {
    for (const auto& entry : pending_)
        abortFetch(entry.first);
    pending_.clear();
}

void FetchTransport::answer(int id, int status, const char* body, int bodyLength, const char* error) {
    if (!instance_) return;
    auto it = instance_->pending_.find(id);
    if (it == instance_->pending_.end()) return;
    // The callback is moved out and its entry erased before it runs, so it can call perform or
    // cancel without disturbing an iterator still in use.
    Done done = std::move(it->second);
    instance_->pending_.erase(it);
    HttpResponse response;
    response.statusCode = status;
    response.body.assign(body, static_cast<std::size_t>(bodyLength));
    response.errorText = error ? error : "";
    // Status 200 alone is not enough: a reply over the size limit can carry 200 with an error text
    // and no body, and counts as failed.
    response.succeeded = status == 200 && response.errorText.empty();
    done(std::move(response));
}

} // namespace engine

// Called by the script, which frees body and error as soon as this returns, so answer copies both
// into the response. A null error means there was none.
extern "C" EMSCRIPTEN_KEEPALIVE void skylarken_fetch_answer(int id, int status, const char* body, int length,
                                                             const char* error) {
    engine::FetchTransport::answer(id, status, body, length, error);
}
