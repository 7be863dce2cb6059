#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace desktop {

// --frame-times: when each frame began and ended, on the system's monotonic clock, which a benchmark that
// started the program reads on its own side (the start-up's time from the program's launch included).
// Frames are held in memory and written once, so the log costs a frame nothing but two clock reads.
class FrameTimeLog {
public:
    // Room for expected frames is made at once (more still fit).
    explicit FrameTimeLog(std::size_t expected);

    void began() { began_ = std::chrono::steady_clock::now(); }
    void ended() { frames_.push_back({began_, std::chrono::steady_clock::now()}); }

    // One line a frame, "BEGAN ENDED" in nanoseconds of the monotonic clock; false when the file cannot be
    // written whole.
    bool write(const std::string& file) const;

private:
    struct Frame {
        std::chrono::steady_clock::time_point began, ended;
    };
    std::chrono::steady_clock::time_point began_;
    std::vector<Frame> frames_;
};

} // namespace desktop
