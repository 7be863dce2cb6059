#pragma once

#include "engine/io/HttpTransport.h"

#include <map>

namespace engine {

// The browser's transport: the page's fetch(), started on the main thread and answered there when the
// browser has the reply, so nothing waits on the network. A POST with an empty body and no extra headers;
// a redirect is not followed (the exchange fails); the time limit and the body limit end an exchange as
// libcurl's would. Requests to the page's own server need no cross-origin set-up.
class FetchTransport final : public HttpTransport {
public:
    ~FetchTransport() override;

    bool blocks() const override { return false; }
    void perform(const std::string& url, const Limits& limits, const std::atomic<bool>& stopping,
                 Done done) override;
    void cancel() override;

    // Called by the page's script when an exchange ends (through an export of the program).
    static void answer(int id, int status, const char* body, int bodyLength, const char* error);

private:
    static FetchTransport* instance_;
    int nextId_ = 1;
    std::map<int, Done> pending_;
};

} // namespace engine
