#include "engine/render/DecodeQueue.h"

#include "engine/base/Threads.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {
constexpr std::size_t kMostWorkers = 4;
#if defined(__GLIBC__)
constexpr int kOwnMappingBytes = 1 << 20;
#endif
} // namespace

class DecodeQueue::Job {
public:
    explicit Job(std::string file) : path(std::move(file)) {}

    enum class Stage { Queued, Decoding, Done, Taken };
    const std::string path;
    Stage stage = Stage::Queued; // guarded by the queue's mutex, like result
    Result result;
};

DecodeQueue& DecodeQueue::getInstance() {
    static DecodeQueue queue;
    return queue;
}

DecodeQueue::DecodeQueue() {
    const std::size_t processors = std::thread::hardware_concurrency();
    workerCount_ = Threads::available() && processors > 1 ? std::min(processors - 1, kMostWorkers) : 0;
#if defined(__GLIBC__)
    // Pictures of a megabyte or more (decoded pixels, a software renderer's copies) get mappings of their
    // own, so the memory of one let go returns to the system at once. Left to itself, glibc raises this
    // threshold to the size of the first such block freed and keeps later ones in its heaps, where themes
    // loaded and let go in turn left 10-30 MB resident that nothing used (and at 4 MB, 11 MB more in a
    // drawn session). Lower, the blocks SDL's drawing takes and frees every frame would be mapped anew each
    // time: 512 kB made the median frame 40% slower. The trim threshold is what glibc itself pairs with
    // it: a lower one gives the top of the heap back and takes it again every frame.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kOwnMappingBytes);
#endif
}

DecodeQueue::~DecodeQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        soon_.clear();
        later_.clear();
    }
    workAvailable_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

std::shared_ptr<DecodeQueue::Job> DecodeQueue::add(std::string path) {
    auto job = std::make_shared<Job>(std::move(path));
    std::lock_guard<std::mutex> lock(mutex_);
    later_.push_back(job);
    // Threads start with the first job, so a program that decodes nothing ahead has none.
    if (workers_.empty() && workerCount_ > 0) {
        for (std::size_t i = 0; i < workerCount_; ++i)
            workers_.emplace_back([this] { work(); });
    }
    return job;
}

void DecodeQueue::prefetch(const std::shared_ptr<Job>& job) {
    if (!job) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!unqueueLocked(job)) return;
        soon_.push_back(job);
    }
    workAvailable_.notify_one();
}

DecodeQueue::Result DecodeQueue::take(const std::shared_ptr<Job>& job) {
    if (!job) return {};
    std::unique_lock<std::mutex> lock(mutex_);
    if (unqueueLocked(job)) {
        job->stage = Job::Stage::Decoding;
        lock.unlock();
        Result result = decode(job->path);
        lock.lock();
        job->stage = Job::Stage::Taken;
        return result;
    }
    // The caller's thread is the frame thread as a rule: rather than idle, it decodes what it asked for next.
    while (job->stage != Job::Stage::Done && job->stage != Job::Stage::Taken) {
        if (soon_.empty()) {
            jobDone_.wait(lock);
        } else {
            std::shared_ptr<Job> other = std::move(soon_.front());
            soon_.pop_front();
            runLocked(lock, other);
        }
    }
    if (job->stage == Job::Stage::Taken) return {};
    job->stage = Job::Stage::Taken;
    return std::move(job->result);
}

bool DecodeQueue::isDone(const std::shared_ptr<Job>& job) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return job && job->stage == Job::Stage::Done;
}

void DecodeQueue::cancel(const std::shared_ptr<Job>& job) {
    if (!job) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (unqueueLocked(job)) job->stage = Job::Stage::Taken;
}

std::size_t DecodeQueue::finishedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

std::size_t DecodeQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return soon_.size() + later_.size() + running_;
}

std::size_t DecodeQueue::queuedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return soon_.size() + later_.size();
}

void DecodeQueue::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Without workers nothing is decoded but what a caller takes.
    if (workerCount_ == 0) return;
    jobDone_.wait(lock, [&] { return running_ == 0 && !hasWorkLocked() && !releaseWanted_; });
}

void DecodeQueue::releaseFreedMemory() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Without workers every picture was decoded on this thread, whose heap gives memory back itself.
        if (workers_.empty() || releaseWanted_) return;
        releaseWanted_ = true;
    }
    workAvailable_.notify_one();
}

DecodeQueue::Result DecodeQueue::decode(const std::string& path) {
    Result result;
    if (!result.image.initWithImageFile(path, result.reason)) return result;
    const std::uint8_t* data = result.image.getData();
    for (std::size_t i = 3; i < result.image.getDataLength(); i += 4) {
        if (data[i] != 255) {
            result.hasAlpha = true;
            break;
        }
    }
    return result;
}

void DecodeQueue::work() {
    Threads::lowerPriority();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        workAvailable_.wait(lock, [&] { return stopping_ || hasWorkLocked() || releaseWanted_; });
        if (stopping_) return;
        if (releaseWanted_) {
            // Taken before the release, so that pixels freed during it ask for another.
            releaseWanted_ = false;
            ++running_;
            lock.unlock();
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
            lock.lock();
            --running_;
            jobDone_.notify_all();
            continue;
        }
        runLocked(lock, popLocked());
    }
}

void DecodeQueue::runLocked(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job) {
    job->stage = Job::Stage::Decoding;
    ++running_;
    lock.unlock();
    Result result = decode(job->path);
    lock.lock();
    --running_;
    job->result = std::move(result);
    job->stage = Job::Stage::Done;
    ++finished_;
    jobDone_.notify_all();
}

bool DecodeQueue::hasWorkLocked() const {
    return !soon_.empty();
}

std::shared_ptr<DecodeQueue::Job> DecodeQueue::popLocked() {
    std::deque<std::shared_ptr<Job>>& from = soon_.empty() ? later_ : soon_;
    std::shared_ptr<Job> job = std::move(from.front());
    from.pop_front();
    return job;
}

bool DecodeQueue::unqueueLocked(const std::shared_ptr<Job>& job) {
    if (job->stage != Job::Stage::Queued) return false;
    for (auto* queue : {&soon_, &later_}) {
        auto it = std::find(queue->begin(), queue->end(), job);
        if (it != queue->end()) {
            queue->erase(it);
            return true;
        }
    }
    return false;
}

} // namespace engine
