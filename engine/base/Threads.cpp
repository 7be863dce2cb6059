#include "engine/base/Threads.h"

namespace engine {

bool Threads::available() {
    return true;
}

} // namespace engine
