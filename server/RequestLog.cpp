/*
 * Passes log lines from the calling threads to one background thread through a bounded queue.
 * write appends under the mutex and wakes drain, which copies a batch, writes it with the mutex
 * released and only then removes it from the queue.
 */
#include "RequestLog.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace server {

struct RequestLog::Queue {
    int fd;
    std::size_t capacity;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;
    std::deque<std::string> lines;
    std::uint64_t dropped = 0;
    bool stopping = false;
    bool done = false;

    void drain() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !lines.empty(); });
            // Empty here means stopping is set, so lines still queued at shutdown are written
            // before the thread ends.
            if (lines.empty()) {
                done = true;
                drained.notify_all();
                return;
            }
            // Written in batches outside the lock; a line stays counted as queued until it is out.
            std::string batch;
            std::size_t count = 0;
            // The size is tested before each line is added, so a batch may pass 64 KiB by its last
            // line and a longer line still goes out whole.
            for (; count < lines.size() && batch.size() < std::size_t{64} * 1024; ++count) {
                batch += lines[count];
            }
            lock.unlock();
            // Straight to the descriptor: a write blocked here must not hold the stream's lock, which the
            // end of the process takes to flush it.
            for (std::string_view left = batch; !left.empty();) {
                ssize_t written = ::write(fd, left.data(), left.size());
                if (written < 0 && errno == EINTR) {
                    continue;
                }
                if (written <= 0) {
                    break;
                }
                left.remove_prefix(static_cast<std::size_t>(written));
            }
            lock.lock();
            // Writers only append at the back meanwhile, so the first count lines are still those
            // just written.
            lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
        }
    }
};

RequestLog::RequestLog(std::FILE* out, std::size_t capacity) : queue_(std::make_shared<Queue>()) {
    // Text already buffered in the stream goes out first, since the thread bypasses that buffer.
    std::fflush(out);
    queue_->fd = ::fileno(out);
    queue_->capacity = capacity;
    // The thread owns a share of the queue, which therefore outlives this object if the destructor
    // stops waiting.
    std::thread([queue = queue_] { queue->drain(); }).detach();
}

RequestLog::~RequestLog() {
    std::unique_lock lock(queue_->mutex);
    queue_->stopping = true;
    queue_->wake.notify_one();
    // Waiting releases the mutex, which drain needs to finish.
    queue_->drained.wait_for(lock, std::chrono::seconds(1), [this] { return queue_->done; });
}

void RequestLog::write(std::string line) {
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->lines.size() >= queue_->capacity) {
            ++queue_->dropped;
            return;
        }
        line += '\n';
        queue_->lines.push_back(std::move(line));
    }
    queue_->wake.notify_one();
}

std::uint64_t RequestLog::dropped() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->dropped;
}

std::size_t RequestLog::queued() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->lines.size();
}

} // namespace server
