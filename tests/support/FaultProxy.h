#pragma once

#include "tests/support/LoopbackServer.h"
#include "tests/support/LoopbackSocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstddef>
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

// A loopback HTTP proxy between the game and its servers (the reference server or a stub) that spoils the
// exchange for the request paths a test names. It listens on 127.0.0.1 on a free port, takes one
// connection at a time and forwards a request it has no fault for, as a POST with an empty body, to the
// upstream base. Every wait is bounded: a connection lasts at most kConnectionLimit.
class FaultProxy {
public:
    enum class Fault {
        None,
        Refuse,      // the connection is reset as soon as the request arrived, before any reply byte
        Hang,        // accepted, read, never answered (until the client gives up)
        NotFound,    // 404 with a JSON body that would change the game's state if it were read
        ServerError, // 500 with that body
        Garbage,     // 200 with a body that is no JSON at all
        JsonArray,   // 200 with a JSON array holding that object (with "notify" 1)
        Huge,        // 200 with that object padded beyond hugeBytes
        Redirect,    // 302 to the same target on another loopback port (which answers that object)
        Drip,        // 200 with the upstream's body, a byte every dripInterval, led by dripPadding spaces
    };
    static constexpr Fault kAllFaults[] = {Fault::Refuse,      Fault::Hang,     Fault::NotFound,
                                           Fault::ServerError, Fault::Garbage,  Fault::JsonArray,
                                           Fault::Huge,        Fault::Redirect, Fault::Drip};
    static constexpr std::chrono::seconds kConnectionLimit{10};

    static const char* name(Fault fault) {
        switch (fault) {
        case Fault::None:
            return "None";
        case Fault::Refuse:
            return "Refuse";
        case Fault::Hang:
            return "Hang";
        case Fault::NotFound:
            return "NotFound";
        case Fault::ServerError:
            return "ServerError";
        case Fault::Garbage:
            return "Garbage";
        case Fault::JsonArray:
            return "JsonArray";
        case Fault::Huge:
            return "Huge";
        case Fault::Redirect:
            return "Redirect";
        case Fault::Drip:
            return "Drip";
        }
        return "?";
    }
    // Whether the client must see the exchange as failed (no 200 with a complete body).
    static bool failsTransfer(Fault fault) { return fault != Fault::Garbage && fault != Fault::JsonArray; }

    // What a spoilt reply carries: every key the game reads, with values it would act on.
    static constexpr const char* kBaitBody =
        R"({"notify":2,"online":1,"id":"bait-id","name":"Bait","hero":5,"heroId":5,"level":9,"score":99,)"
        R"("tollgate":3,"region":2,"isNPC":0,"retcode":1,"data":{"name":"Bait"}})";

    // upstream: "http://127.0.0.1:PORT" (loopback only).
    explicit FaultProxy(std::string upstream) : upstream_(std::move(upstream)) {
        decoy_.setRoute([](const LoopbackServer::Request&) -> std::optional<LoopbackServer::Reply> {
            return LoopbackServer::Reply{"200 OK", kBaitBody};
        });
        listener_ = LoopbackSocket::listen(port_);
        if (listener_ < 0) return;
        thread_ = std::thread([this] { serve(); });
    }
    ~FaultProxy() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The fault for every request whose target starts with pathPrefix (the longest prefix wins).
    void setFault(const std::string& pathPrefix, Fault fault) {
        std::lock_guard<std::mutex> lock(mutex_);
        faults_[pathPrefix] = fault;
    }
    void clearFaults() {
        std::lock_guard<std::mutex> lock(mutex_);
        faults_.clear();
    }
    // Huge: the body grows beyond this many bytes. Drip: padding and pace.
    void setHugeBytes(std::size_t bytes) { hugeBytes_ = bytes; }
    void setDrip(std::size_t padding, std::chrono::milliseconds interval) {
        dripPadding_ = padding;
        dripIntervalMs_ = interval.count();
    }

    // Every target that arrived, and those that reached the upstream, in order.
    std::vector<std::string> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    std::vector<std::string> forwarded() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return forwarded_;
    }
    // Requests that followed a redirect (the client must not follow one).
    std::size_t decoyRequests() const { return decoy_.requests().size(); }

private:
    using Clock = std::chrono::steady_clock;

    void serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 10) <= 0) continue;
            int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            handle(connection, Clock::now() + kConnectionLimit);
            ::close(connection);
        }
    }

    // The request head, or "" when none came in time.
    std::string readHead(int connection, Clock::time_point end) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd readable{connection, POLLIN, 0};
            if (stop_ || Clock::now() >= end || ::poll(&readable, 1, 10) < 0) return "";
            if ((readable.revents & (POLLIN | POLLHUP)) == 0) continue;
            ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return "";
            head.append(buffer, static_cast<std::size_t>(n));
        }
        return head;
    }

    void handle(int connection, Clock::time_point end) {
        const std::string head = readHead(connection, end);
        const std::size_t start = head.find(' ') + 1;
        if (head.empty() || start == 0) return;
        const std::string target = head.substr(start, head.find(' ', start) - start);
        Fault fault = Fault::None;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(target);
            std::size_t longest = 0;
            for (const auto& [prefix, f] : faults_) {
                if (target.rfind(prefix, 0) == 0 && prefix.size() >= longest) {
                    longest = prefix.size();
                    fault = f;
                }
            }
        }
        switch (fault) {
        case Fault::None:
            relay(connection, target, end);
            break;
        case Fault::Refuse:
            reset(connection);
            break;
        case Fault::Hang:
            waitForClient(connection, end);
            break;
        case Fault::NotFound:
            reply(connection, "404 Not Found", kBaitBody);
            break;
        case Fault::ServerError:
            reply(connection, "500 Internal Server Error", kBaitBody);
            break;
        case Fault::Garbage:
            reply(connection, "200 OK", "\x89PNG\r\n<html>{\"notify\":1,\"online\":1 \xff\xfe");
            break;
        case Fault::JsonArray: {
            // Its badge value lights the badge, unlike the other bait, so taking the array's first element
            // for the reply shows.
            std::string element = kBaitBody;
            element.replace(element.find("\"notify\":2"), 10, "\"notify\":1");
            reply(connection, "200 OK", "[" + element + "]");
            break;
        }
        case Fault::Huge: {
            std::string body = kBaitBody;
            body.pop_back();
            body += ",\"pad\":\"" + std::string(hugeBytes_ + 1, 'x') + "\"}";
            reply(connection, "200 OK", body);
            break;
        }
        case Fault::Redirect:
            reply(connection, "302 Found", kBaitBody, "Location: " + decoy_.url(target) + "\r\n");
            break;
        case Fault::Drip:
            drip(connection, target, end);
            break;
        }
    }

    void relay(int connection, const std::string& target, Clock::time_point end) {
        std::string status;
        std::string body;
        if (!fetch(target, end, status, body)) return reset(connection);
        reply(connection, status, body);
    }

    void drip(int connection, const std::string& target, Clock::time_point end) {
        std::string status;
        std::string body;
        if (!fetch(target, end, status, body)) return reset(connection);
        body.insert(0, std::string(dripPadding_, ' '));
        if (!LoopbackSocket::sendAll(connection, "HTTP/1.1 " + status +
                                                     "\r\nContent-Length: " + std::to_string(body.size()) +
                                                     "\r\nConnection: close\r\n\r\n"))
            return;
        for (char byte : body) {
            if (!LoopbackSocket::sendAll(connection, std::string(1, byte))) return;
            if (!pause(connection, std::chrono::milliseconds(dripIntervalMs_.load()), end)) return;
        }
    }

    // Asks the upstream for target; false when it did not answer completely in time.
    bool fetch(const std::string& target, Clock::time_point end, std::string& status, std::string& body) {
        const std::string prefix = "http://127.0.0.1:";
        if (upstream_.rfind(prefix, 0) != 0) return false;
        const int port = std::stoi(upstream_.substr(prefix.size()));
        int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        std::string answer;
        if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            LoopbackSocket::sendAll(upstream, "POST " + target +
                                                  " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")) {
            char buffer[4096];
            for (;;) {
                pollfd readable{upstream, POLLIN, 0};
                if (stop_ || Clock::now() >= end || ::poll(&readable, 1, 10) < 0) {
                    answer.clear();
                    break;
                }
                if ((readable.revents & (POLLIN | POLLHUP)) == 0) continue;
                ssize_t n = ::recv(upstream, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                answer.append(buffer, static_cast<std::size_t>(n));
            }
        }
        ::close(upstream);
        const std::size_t headEnd = answer.find("\r\n\r\n");
        const std::size_t lineEnd = answer.find("\r\n");
        if (headEnd == std::string::npos || answer.rfind("HTTP/1.", 0) != 0) return false;
        status = answer.substr(9, lineEnd - 9);
        body = answer.substr(headEnd + 4);
        std::lock_guard<std::mutex> lock(mutex_);
        forwarded_.push_back(target);
        return true;
    }

    // Waits until the client leaves, the limit passes or the proxy stops.
    void waitForClient(int connection, Clock::time_point end) {
        while (pause(connection, std::chrono::milliseconds(50), end)) {
        }
    }
    // False when the client closed the connection, the limit passed or the proxy stops.
    bool pause(int connection, std::chrono::milliseconds duration, Clock::time_point end) {
        const auto until = std::min(end, Clock::now() + duration);
        while (!stop_ && Clock::now() < until) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 5) > 0) {
                char byte;
                if (::recv(connection, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return false;
            }
        }
        return !stop_ && Clock::now() < end;
    }

    static void reset(int connection) {
        linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    static void reply(int connection, const std::string& status, const std::string& body,
                      const std::string& extra = "") {
        LoopbackSocket::sendAll(connection,
                                "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\nContent-Type: application/json\r\nConnection: close\r\n" + extra +
                                    "\r\n" + body);
    }

    const std::string upstream_;
    LoopbackServer decoy_;
    std::atomic<std::size_t> hugeBytes_{std::size_t{1} << 20};
    std::atomic<std::size_t> dripPadding_{40};
    std::atomic<long long> dripIntervalMs_{25};
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::vector<std::string> received_;
    std::vector<std::string> forwarded_;
};

} // namespace testsupport
