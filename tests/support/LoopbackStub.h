#pragma once

#include "engine/io/HttpClient.h"
#include "tests/support/LoopbackServer.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A stand-in for the game server on loopback whose answers the test sets: every request gets the reply
// of the longest path prefix set for it (by default 200 "{}"); its target (path and query) is recorded.
class LoopbackStub {
public:
    LoopbackStub() {
        server_.setRoute(
            [this](const LoopbackServer::Request& request) -> std::optional<LoopbackServer::Reply> {
                std::lock_guard<std::mutex> lock(mutex_);
                LoopbackServer::Reply reply{"200 OK", "{}"};
                std::size_t longest = 0;
                for (const auto& [prefix, candidate] : replies_) {
                    if (request.path.rfind(prefix, 0) == 0 && prefix.size() >= longest) {
                        longest = prefix.size();
                        reply = candidate;
                    }
                }
                return reply;
            });
    }

    // "http://127.0.0.1:PORT".
    std::string base() const { return server_.url(""); }
    void answer(const std::string& pathPrefix, int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[pathPrefix] = LoopbackServer::Reply{std::to_string(status) + " Stub", body};
    }
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const LoopbackServer::Request& request : server_.requests())
            out.push_back(request.path);
        return out;
    }

    // Waits (at most 10 s) until count requests have arrived in all.
    bool awaitRequests(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (targets().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return targets().size() >= count;
    }

    // Runs frame (which hands replies to their handlers) until the HTTP client has no request outstanding,
    // for at most 10 s.
    static void settle(const std::function<void()>& frame) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        engine::HttpClient& client = engine::HttpClient::getInstance();
        while (client.outstandingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
        EXPECT_EQ(client.outstandingCount(), 0u);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, LoopbackServer::Reply> replies_;
    LoopbackServer server_; // last: its thread stops before the table goes
};

} // namespace testsupport
