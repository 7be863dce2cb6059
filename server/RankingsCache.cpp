#include "RankingsCache.h"

namespace server {

Rankings RankingsCache::get() {
    // Held while the store is read: the others wait for that one reading instead of making their own.
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!rankings_ || now - read_ >= kRefresh) {
        rankings_ = store_.rankings();
        read_ = now;
    }
    return *rankings_;
}

} // namespace server
