#pragma once

#include <chrono>
#include <string>
#include <string_view>

// One loopback TCP connection sending bytes as they are given, for requests no HTTP client would send:
// slow, oversized, malformed. Closed on destruction.
class RawClient {
public:
    using Millis = std::chrono::milliseconds;

    explicit RawClient(int port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    // false when the peer took not all of bytes (it closed, or stopped reading).
    bool send(std::string_view bytes);
    // What arrives until the peer closes the connection or timeout passes; closed() tells which.
    std::string readAll(Millis timeout);
    // What arrives until a reply's header is complete (or the peer closes, or timeout passes).
    std::string readHeader(Millis timeout);
    bool closed() const { return closed_; }

    // The status of a reply ("HTTP/1.1 NNN ..."), 0 when there is none.
    static int status(const std::string& reply);

private:
    // Appends what one read brings within timeout; false when nothing came.
    bool readSome(std::string& out, Millis timeout);

    int fd_ = -1;
    bool closed_ = false;
};
