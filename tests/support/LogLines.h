/*
 * Captures log lines by installing a sink whose callback holds this object's address, which is why
 * copying is deleted. The mutex covers the callback as well as the readers, and lines() hands out
 * a copy.
 */
#pragma once

#include "engine/base/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Collects the engine's log lines while it lives (from any thread), then restores the previous sink.
class LogLines {
public:
    LogLines() {
        previous_ = engine::Log::setSink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    // Puts back whatever sink was there at construction, so nested collectors must end in reverse
    // order; otherwise a sink pointing at a destroyed object could be reinstalled.
    ~LogLines() { engine::Log::setSink(previous_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    int count(const std::string& line) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    engine::Log::Sink previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace testsupport
