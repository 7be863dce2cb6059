#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace server {

// Log lines written to a stream by a thread of their own, so a stream nobody reads never holds up a
// request: lines beyond capacity waiting to be written are dropped and counted instead.
class RequestLog {
public:
    static constexpr std::size_t kCapacity = 8192;

    explicit RequestLog(std::FILE* out, std::size_t capacity = kCapacity);
    // Waits up to a second for what is queued to be written; a stream that takes no more by then is left
    // to the writing thread, which the end of the process stops.
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // line without its newline.
    void write(std::string line);
    std::uint64_t dropped() const;
    std::size_t queued() const;

private:
    struct Queue;

    std::shared_ptr<Queue> queue_;
};

} // namespace server
