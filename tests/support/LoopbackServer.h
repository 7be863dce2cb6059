/*
 * Gives tests a real HTTP peer inside their own process. The constructor binds a port and starts
 * one thread, which accepts a connection, reads the request head, records it, answers and closes
 * before taking the next. A test's route is asked first, and the built-in paths serve whatever it
 * declines. The test's thread and the server's thread share the request list and the route under a
 * mutex, and the stop flag as an atomic that the server's waits keep checking.
 */
#pragma once

#include "tests/support/LoopbackSocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port, serving one connection at a time:
//   /ok/<tag>      200 "hello <tag>"
//   /status/<n>    status n with a JSON body
//   /redirect      302 to /ok/redirected
//   /slow          answers after 2 s (or when the client gives up)
//   /huge          200 with a 1 MiB body
//   /drip          200, a few bytes every 10 ms, without end
// A test may put its own routes first (setRoute): the answer for the paths it knows.
class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string path; // with the query
        std::string head;
    };
    struct Reply {
        std::string status; // "200 OK"
        std::string body;
    };
    using Route = std::function<std::optional<Reply>(const Request&)>;

    // The thread starts in the body, when every member is already constructed, because serve()
    // uses members declared after thread_. When listening fails no thread starts and port_ stays
    // 0.
    LoopbackServer() {
        listener_ = LoopbackSocket::listen(port_);
        if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        // The order matters: the flag lets serve() end, the join waits for it, and only then is
        // the listener closed, since the thread polls that descriptor until it returns.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy taken under the lock, so the caller can walk it while the server thread goes
    // on appending.
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Before the first request, or between requests the test waits for.
    void setRoute(Route route) {
        std::lock_guard<std::mutex> lock(mutex_);
        route_ = std::move(route);
    }

private:
    void serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 10 ms limit brings an idle server back to the stop_ check; without it the
            // destructor's join would wait for another client.
            if (::poll(&waiting, 1, 10) <= 0) continue;
            int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            handle(connection);
            ::close(connection);
        }
    }

    void handle(int connection) {
        std::string head;
        char buffer[4096];
        // The head may arrive in several pieces, so reading goes on until the blank line that ends
        // it. A client that closes early or stays silent for a second gets no answer and is not
        // recorded.
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{connection, POLLIN, 0};
            if (stop_ || ::poll(&readable, 1, 1000) <= 0) return;
            ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        Request request;
        request.method = head.substr(0, head.find(' '));
        // For "GET /ok/a HTTP/1.1" the first space is at 3, so the path starts at 4 and runs to
        // the space at 9: five characters, "/ok/a".
        std::size_t pathStart = head.find(' ') + 1;
        request.path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
        request.head = head;
        Route route;
        {
            // The request is recorded before any reply goes out, so a client holding its answer
            // already finds it in requests(). The route is copied here and called after the lock
            // is released, so it may itself call requests() without a deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            route = route_;
        }
        const std::string& path = request.path;
        if (std::optional<Reply> own = route ? route(request) : std::nullopt) {
            reply(connection, own->status, own->body);
        } else if (path.rfind("/ok/", 0) == 0) {
            reply(connection, "200 OK", "hello " + path.substr(4));
        } else if (path.rfind("/status/", 0) == 0) {
            // "/status/" is 8 characters long, so "/status/503" gives the status line "503 Oops".
            reply(connection, path.substr(8) + " Oops", "{\"notify\":1}");
        } else if (path == "/redirect") {
            reply(connection, "302 Found", "moved", "Location: /ok/redirected\r\n");
        } else if (path == "/slow") {
            if (waitUnlessClientLeaves(connection, 2s)) reply(connection, "200 OK", "late");
        } else if (path == "/huge") {
            reply(connection, "200 OK", std::string(std::size_t{1} << 20, 'h'));
        } else if (path == "/drip") {
            // No Content-Length is sent, so the client can't tell where the body ends until the
            // connection closes.
            LoopbackSocket::sendAll(connection, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            while (!stop_ && LoopbackSocket::sendAll(connection, "drip drip ") &&
                   waitUnlessClientLeaves(connection, 10ms)) {
            }
        } else {
            reply(connection, "404 Not Found", "");
        }
    }

    // False when the client closed the connection first (it timed out).
    bool waitUnlessClientLeaves(int connection, std::chrono::milliseconds duration) {
        auto end = std::chrono::steady_clock::now() + duration;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 5) > 0) {
                char byte;
                // Peeking leaves the byte in the socket. A result of 0 means the client closed its
                // side, and a negative one that the connection failed.
                if (::recv(connection, &byte, 1, MSG_PEEK) <= 0) return false;
            }
        }
        return !stop_;
    }

    // Each extra header line must bring its own line ending, because the blank line that closes
    // the head follows it directly.
    static void reply(int connection, const std::string& status, const std::string& body,
                      const std::string& extra = "") {
        LoopbackSocket::sendAll(connection, "HTTP/1.1 " + status +
                                                "\r\nContent-Length: " + std::to_string(body.size()) +
                                                "\r\nConnection: close\r\n" + extra + "\r\n" + body);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    Route route_;
};

} // namespace testsupport
