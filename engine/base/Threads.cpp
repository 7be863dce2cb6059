#include "engine/base/Threads.h"

#include <sys/resource.h>
#include <unistd.h>

namespace engine {

namespace {
// Nice 10: still served on an idle machine, yet a frame thread at 0 gets its core back at once.
constexpr int kBackgroundNice = 10;
} // namespace

bool Threads::available() {
    return true;
}

void Threads::lowerPriority() {
    // Linux gives each thread its own nice value, named by its thread id.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
}

} // namespace engine
