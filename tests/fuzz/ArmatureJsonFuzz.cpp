// Feeds arbitrary bytes to the ".ExportJson" reader and samples every key-frame track it yields.
#include "engine/base/Log.h"
#include "engine/scene/ArmatureDataReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Silences the log once per process, then samples in half-frame steps from one frame before the
// start to one past the movement's duration, so times outside the track and between keys are
// reached too. Stopping below 64 bounds the work when the input claims a huge duration.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setSink([](std::string_view) {}), true);
    (void)quiet;
    const auto file = engine::ArmatureDataReader::parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ExportJson");
    if (!file) return 0;
    for (const auto& animation : file->animations) {
        for (const auto& movement : animation.movements) {
            for (const auto& bone : movement.bones) {
                for (float f = -1.0f; f <= static_cast<float>(movement.duration) + 1.0f && f < 64.0f;
                     f += 0.5f) {
                    bone.sample(f);
                }
            }
        }
    }
    return 0;
}
