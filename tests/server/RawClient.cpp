/*
 * Talks to a server on the loopback address over one blocking socket whose descriptor doubles as
 * the connection state: below 0 means there is no connection, and sending and reading then return
 * at once. Both read loops go through the same single-read step, which also records the end of the
 * connection, and they share one deadline across however many reads a reply takes.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawClient::RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A refused connection ends in the same state as a failed socket call, fd_ at -1, so
    // connected() covers both.
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Without TCP_NODELAY, small pieces sent one by one could be held back and merged before they
    // leave.
    int on = 1;
    if (fd_ >= 0) {
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool RawClient::send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        pollfd ready{fd_, POLLOUT, 0};
        if (::poll(&ready, 1, 2000) != 1) {
            return false;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE
        // would end the test process.
        ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        // One send may take only part of the bytes, so the rest goes round again.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return fd_ >= 0;
}

bool RawClient::readSome(std::string& out, Millis timeout) {
    pollfd ready{fd_, POLLIN, 0};
    if (fd_ < 0 || closed_ || ::poll(&ready, 1, static_cast<int>(timeout.count())) != 1) {
        return false;
    }
    char buffer[16384];
    ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    // 0 is the peer's orderly close and a negative value an error; both end reading for good.
    if (got <= 0) {
        closed_ = true;
        return false;
    }
    out.append(buffer, static_cast<std::size_t>(got));
    return true;
}

std::string RawClient::readAll(Millis timeout) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!closed_) {
        auto left = std::chrono::duration_cast<Millis>(end - std::chrono::steady_clock::now());
        // A false from readSome is a timeout unless closed_ was set, and then the loop condition
        // ends the loop.
        if (left.count() <= 0 || (!readSome(out, left) && !closed_)) {
            break;
        }
    }
    return out;
}

std::string RawClient::readHeader(Millis timeout) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (out.find("\r\n\r\n") == std::string::npos && !closed_) {
        auto left = std::chrono::duration_cast<Millis>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (!readSome(out, left) && !closed_)) {
            break;
        }
    }
    return out;
}

int RawClient::status(const std::string& reply) {
    // The code sits at offset 9, so 12 characters are needed: "HTTP/1.1 404" gives 404.
    if (!reply.starts_with("HTTP/1.") || reply.size() < 12) {
        return 0;
    }
    return std::stoi(reply.substr(9, 3));
}
