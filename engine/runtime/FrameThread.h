#pragma once

#include <functional>

namespace engine {

// Work that other threads hand to the frame thread: each task runs once, at the start of the next frame
// (Director::step), in the order posted. post() may be called from any thread.
class FrameThread {
public:
    static void post(std::function<void()> task);
    // Runs what was posted before this call; tasks posted meanwhile wait for the next frame.
    static void runPending();
};

} // namespace engine
