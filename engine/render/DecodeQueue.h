#pragma once

#include "engine/render/Image.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// Decodes picture files on worker threads: the jobs asked for soon (pictures about to show), in the order
// asked. The others wait to be asked for or taken, so that memory holds only pictures shown. A caller that
// needs the pixels now takes the job: it decodes the picture itself when no worker has begun it, else decodes
// jobs asked for soon while it waits. Workers run below the caller's priority, so the frame thread keeps its
// core. Any thread.
class DecodeQueue {
public:
    struct Result {
        Image image;           // empty when the file could not be read or decoded
        bool hasAlpha = false; // some pixel is not fully opaque
        std::string reason;    // why the image is empty
    };
    class Job;

    static DecodeQueue& getInstance();
    // Workers: one fewer than the processors, at most four; none on one processor or where the platform has
    // no threads, and then every picture is decoded by the caller that takes it.
    DecodeQueue();
    ~DecodeQueue();
    DecodeQueue(const DecodeQueue&) = delete;
    DecodeQueue& operator=(const DecodeQueue&) = delete;

    // Queues the picture file (read through FileUtils) for decoding once it is asked for or taken.
    std::shared_ptr<Job> add(std::string path);
    // Has a queued job decoded by the workers, after those asked for before it.
    void prefetch(const std::shared_ptr<Job>& job);
    // The job's result, once: decodes it on this thread when no worker has taken it yet, else decodes
    // other jobs asked for soon until the worker is done with it.
    Result take(const std::shared_ptr<Job>& job);
    // Whether take() would hand the result over without waiting or decoding.
    bool isDone(const std::shared_ptr<Job>& job) const;
    // Drops a job nobody needs any more; one already being decoded finishes unseen.
    void cancel(const std::shared_ptr<Job>& job);

    // How many jobs the workers have finished so far.
    std::size_t finishedCount() const;
    // Jobs still queued or being decoded.
    std::size_t pendingCount() const;
    // Jobs queued that no worker has begun.
    std::size_t queuedCount() const;
    // Blocks until nothing is queued or being decoded that a worker may take, nor memory left to hand
    // back (tests, benchmarks).
    void waitUntilIdle();
    // Asks a worker to hand the memory of pixels freed since back to the system, off the calling thread:
    // the C library keeps what a thread allocated and another freed in the allocating thread's heap.
    void releaseFreedMemory();

private:
    static Result decode(const std::string& path);
    void work();
    bool hasWorkLocked() const;
    std::shared_ptr<Job> popLocked();
    // Decodes a popped job with the lock released, then hands its result over.
    void runLocked(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job);
    // Takes a still queued job out of its queue; false when it is not queued.
    bool unqueueLocked(const std::shared_ptr<Job>& job);

    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable jobDone_;
    std::deque<std::shared_ptr<Job>> soon_;
    std::deque<std::shared_ptr<Job>> later_;
    std::vector<std::thread> workers_;
    std::size_t workerCount_ = 1;
    std::size_t running_ = 0;
    std::size_t finished_ = 0;
    bool stopping_ = false;
    bool releaseWanted_ = false;
};

} // namespace engine
