#include "engine/platform/web/FetchTransport.h"

#include <emscripten.h>
#include <memory>
#include <string>

namespace engine {

// FetchTransport.js: the exchange runs in the page's script; its end calls skylarken_fetch_answer.
extern "C" {
void skylarken_fetch_start(int id, const char* url, double timeoutMs, double maxBody);
void skylarken_fetch_abort(int id);
}

FetchTransport* FetchTransport::instance_ = nullptr;

std::unique_ptr<HttpTransport> HttpTransport::createDefault() {
    return std::make_unique<FetchTransport>();
}

FetchTransport::~FetchTransport() {
    cancel();
    if (instance_ == this) instance_ = nullptr;
}

void FetchTransport::perform(const std::string& url, const Limits& limits, const std::atomic<bool>&,
                             Done done) {
    instance_ = this;
    const int id = nextId_++;
    pending_.emplace(id, std::move(done));
    // fetch() has no connect limit of its own: the exchange's limit covers the connection too.
    skylarken_fetch_start(id, url.c_str(), static_cast<double>(limits.timeoutMs),
                          static_cast<double>(limits.maxBodySize));
}

void FetchTransport::cancel() {
    for (const auto& entry : pending_)
        skylarken_fetch_abort(entry.first);
    pending_.clear();
}

void FetchTransport::answer(int id, int status, const char* body, int bodyLength, const char* error) {
    if (!instance_) return;
    auto it = instance_->pending_.find(id);
    if (it == instance_->pending_.end()) return;
    Done done = std::move(it->second);
    instance_->pending_.erase(it);
    HttpResponse response;
    response.statusCode = status;
    response.body.assign(body, static_cast<std::size_t>(bodyLength));
    response.errorText = error ? error : "";
    response.succeeded = status == 200 && response.errorText.empty();
    done(std::move(response));
}

} // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void skylarken_fetch_answer(int id, int status, const char* body, int length,
                                                            const char* error) {
    engine::FetchTransport::answer(id, status, body, length, error);
}
