// The settings file as a damaged disk or a hand edit leaves it: whatever is read from it, written out
// again and read back, gives the same entries from a file that counts as sound.
#include "engine/io/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    engine::SettingsStore::Parsed first = engine::SettingsStore::parse(content);
    const std::string written = engine::SettingsStore::serialized(first.entries);
    engine::SettingsStore::Parsed again = engine::SettingsStore::parse(written);
    if (!again.intact || again.entries != first.entries) std::abort();
    return 0;
}
