// Feeds arbitrary bytes to the plist reader; whatever it reads must survive the writer unchanged.
#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"
#include "engine/data/PlistWriter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    auto root = engine::PlistReader::parse(document, "fuzz.plist");
    if (!root) return 0;
    auto again = engine::PlistReader::parse(engine::PlistWriter::write(*root), "rewritten.plist");
    if (!again || !again->equals(*root)) __builtin_trap();
    return 0;
}
