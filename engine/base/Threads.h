#pragma once

namespace engine {

// Whether the platform runs threads beside the frame thread. A browser page without shared memory has
// none: work that would go to a worker (decoding pictures, writing the settings, handing reports over)
// runs on the frame thread instead. Each platform's source defines it; a build links one.
class Threads {
public:
    static bool available();
};

} // namespace engine
