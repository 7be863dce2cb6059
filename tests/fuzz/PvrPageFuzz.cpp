// Feeds arbitrary bytes to the page readers as a downloaded or packed page would reach them: a ".ccz"
// is unwrapped first, then what looks like a PVR is decoded.
#include "engine/base/Log.h"
#include "engine/render/Image.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setSink([](std::string_view) {}), true);
    (void)quiet;
    // No codec is installed, so PNG and JPEG bytes stop at once; PVR and .ccz need none.
    engine::Image image;
    std::string reason;
    if (image.initWithImageData(data, size, reason)) {
        volatile std::uint8_t last = image.getData()[image.getDataLength() - 1];
        (void)last;
    }
    return 0;
}
