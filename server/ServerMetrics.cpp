/*
 * Collects request counts, latencies and connection gauges and writes them as Prometheus text.
 * request updates its counters under the mutex, while the connection methods work on atomics
 * without it. In render the request figures therefore agree with one another, but the connection
 * gauges may change between two lines.
 */
#include "ServerMetrics.h"

#include <sstream>

namespace server {

void ServerMetrics::request(const std::string& route, int status, double seconds) {
    std::lock_guard lock(mutex_);
    // A new pair of route and status starts at 0, so a series appears with its first request.
    ++requests_[{route, status}];
    // Counts the request in the first bucket that holds it: 0.003 s goes to the one bounded by
    // 0.005. One slower than 2.5 s enters none and shows only in observed_.
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) {
            ++buckets_[i];
            break;
        }
    }
    ++observed_;
    seconds_ += seconds;
}

// The queue figures are kept outside this class, so the caller passes in fresh readings.
std::string ServerMetrics::render(const Queues& queues) const {
    std::ostringstream out;
    out << "# HELP skylarken_http_requests_total Requests answered, by route and status.\n"
           "# TYPE skylarken_http_requests_total counter\n";
    std::lock_guard lock(mutex_);
    for (const auto& [key, count] : requests_) {
        out << "skylarken_http_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} "
            << count << "\n";
    }
    out << "# HELP skylarken_http_request_duration_seconds Time from a request read to its reply written.\n"
           "# TYPE skylarken_http_request_duration_seconds histogram\n";
    // In this format each bucket includes the smaller ones, so stored counts of 2, 1, 0 are
    // written as 2, 3, 3.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        cumulative += buckets_[i];
        out << "skylarken_http_request_duration_seconds_bucket{le=\"" << kBuckets[i] << "\"} " << cumulative
            << "\n";
    }
    // The last bucket must equal the count, and observed_ also covers requests above the largest
    // bound.
    out << "skylarken_http_request_duration_seconds_bucket{le=\"+Inf\"} " << observed_ << "\n"
        << "skylarken_http_request_duration_seconds_sum " << seconds_ << "\n"
        << "skylarken_http_request_duration_seconds_count " << observed_ << "\n";
    // Indexed by State: the names must keep that enum's order, with one for each value before
    // Count.
    static constexpr const char* kStates[] = {"reading", "handling", "writing"};
    out << "# HELP skylarken_http_connections_open Connections open.\n"
           "# TYPE skylarken_http_connections_open gauge\n"
        << "skylarken_http_connections_open " << open_ << "\n"
        << "# HELP skylarken_http_connections_busy Connections reading a request, in a handler or writing a "
           "reply "
           "(the other open ones are idle).\n"
           "# TYPE skylarken_http_connections_busy gauge\n";
    for (std::size_t i = 0; i < states_.size(); ++i) {
        out << "skylarken_http_connections_busy{state=\"" << kStates[i] << "\"} " << states_[i] << "\n";
    }
    out << "# HELP skylarken_http_connections_refused_total Connections closed at accept: too many open.\n"
           "# TYPE skylarken_http_connections_refused_total counter\n"
        << "skylarken_http_connections_refused_total " << refused_ << "\n"
        << "# HELP skylarken_handler_queue_length Requests waiting for a handler thread.\n"
           "# TYPE skylarken_handler_queue_length gauge\n"
        << "skylarken_handler_queue_length " << queues.handlers << "\n"
        << "# HELP skylarken_log_queue_length Log lines waiting to be written.\n"
           "# TYPE skylarken_log_queue_length gauge\n"
        << "skylarken_log_queue_length " << queues.log << "\n"
        << "# HELP skylarken_log_dropped_total Log lines dropped because the log queue was full.\n"
           "# TYPE skylarken_log_dropped_total counter\n"
        << "skylarken_log_dropped_total " << queues.logDropped << "\n";
    return out.str();
}

} // namespace server
