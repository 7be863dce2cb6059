/*
 * Collects frame times in memory and writes them out as text in one go.
 */
#include "desktop/FrameTimeLog.h"

#include <fstream>

namespace desktop {

FrameTimeLog::FrameTimeLog(std::size_t expected) {
    frames_.reserve(expected);
}

bool FrameTimeLog::write(const std::string& file) const {
    std::ofstream out(file, std::ios::trunc);
    const auto nanoseconds = [](std::chrono::steady_clock::time_point at) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    };
    for (const Frame& frame : frames_)
        out << nanoseconds(frame.began) << ' ' << nanoseconds(frame.ended) << '\n';
    // Buffered lines may fail only on reaching the file, so they are flushed before the stream's
    // state is read.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace desktop
