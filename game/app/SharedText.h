#pragma once

#include <mutex>
#include <string>

namespace game {

// A text that one thread writes while another reads it: every access copies under a lock, so a reader
// never sees a half-written string. Used for what the host hands over from its own threads.
class SharedText {
public:
    SharedText() = default;
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    std::string get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    void set(std::string text) {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ = std::move(text);
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

} // namespace game
