#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace server {

// What /metrics shows, in the Prometheus text format: requests by route and status, how long they took,
// the connections open and what they are doing, and the lengths of the server's queues.
class ServerMetrics {
public:
    enum class State { Reading, Handling, Writing, Count };
    struct Queues {
        std::size_t handlers = 0; // requests waiting for a handler thread
        std::size_t log = 0;      // log lines waiting to be written
        std::uint64_t logDropped = 0;
    };

    // Upper bounds of the latency histogram's buckets, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

    void request(const std::string& route, int status, double seconds);
    void opened() { ++open_; }
    void closed() { --open_; }
    void refused() { ++refused_; }
    void enter(State state) { ++states_[static_cast<std::size_t>(state)]; }
    void leave(State state) { --states_[static_cast<std::size_t>(state)]; }
    int open() const { return open_; }

    std::string render(const Queues& queues) const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::array<std::uint64_t, kBuckets.size()> buckets_{};
    std::uint64_t observed_ = 0;
    double seconds_ = 0;
    std::atomic<int> open_{0};
    std::atomic<std::uint64_t> refused_{0};
    std::array<std::atomic<int>, static_cast<std::size_t>(State::Count)> states_{};
};

} // namespace server
