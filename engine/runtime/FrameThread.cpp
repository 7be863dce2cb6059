/*
 * Keeps one mutex-guarded task list, which runPending takes whole and runs in order.
 */
#include "engine/runtime/FrameThread.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {

std::mutex& queueMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> tasks;
    return tasks;
}

} // namespace

void FrameThread::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(task));
}

void FrameThread::runPending() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        // Swapped out so the tasks run unlocked: a task calling post would otherwise lock the same
        // non-recursive mutex again.
        tasks.swap(queue());
    }
    for (auto& task : tasks)
        task();
}

} // namespace engine
