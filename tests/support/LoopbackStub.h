#pragma once

#include "engine/io/HttpClient.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A stand-in for the game server on 127.0.0.1 (an ephemeral port) whose answers the test sets: every
// request gets the reply of the longest path prefix set for it (by default 200 "{}"), and its target
// (path and query) is recorded. One connection at a time, each closed after its reply; accepting waits
// at most 10 ms per turn and a request head at most 1 s, so the stub never hangs a test.
class LoopbackStub {
public:
    struct Reply {
        int status = 200;
        std::string body = "{}";
    };

    LoopbackStub() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackStub() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    LoopbackStub(const LoopbackStub&) = delete;
    LoopbackStub& operator=(const LoopbackStub&) = delete;

    // "http://127.0.0.1:PORT", or "" when the stub could not listen.
    std::string base() const { return port_ ? "http://127.0.0.1:" + std::to_string(port_) : std::string(); }
    void answer(const std::string& pathPrefix, int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[pathPrefix] = Reply{status, body};
    }
    std::vector<std::string> targets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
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
    void serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 10) <= 0) continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            handle(connection);
            ::close(connection);
        }
    }

    void handle(int connection) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 1000) <= 0) return;
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t start = head.find(' ') + 1;
        const std::string target = head.substr(start, head.find(' ', start) - start);
        Reply reply;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            targets_.push_back(target);
            std::size_t longest = 0;
            for (const auto& [prefix, candidate] : replies_) {
                if (target.rfind(prefix, 0) == 0 && prefix.size() >= longest) {
                    longest = prefix.size();
                    reply = candidate;
                }
            }
        }
        const std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) +
                                  " Stub\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + reply.body;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> targets_;
};

} // namespace testsupport
