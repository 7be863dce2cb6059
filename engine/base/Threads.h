#pragma once

namespace engine {

// Whether the platform runs threads beside the frame thread. A browser page without shared memory has
// none: work that would go to a worker (decoding pictures, writing the settings, handing reports over)
// runs on the frame thread instead. Each platform's source defines it; a build links one.
class Threads {
public:
    static bool available();
    // Lowers the calling thread's scheduling priority below the frame thread's, where the platform lets a
    // thread do that: background work then takes only the time the frame thread leaves.
    static void lowerPriority();
};

} // namespace engine
