#include "engine/base/Threads.h"

namespace engine {

// The page is built without shared memory, so that it runs in any browser with no cross-origin set-up.
bool Threads::available() {
    return false;
}

void Threads::lowerPriority() {}

} // namespace engine
