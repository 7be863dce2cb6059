// Feeds arbitrary bytes to the ".fnt" reader and lays text out with whatever font comes back.
#include "engine/base/Log.h"
#include "engine/scene/BMFontLayout.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto font = engine::BMFontConfiguration::parse(text, "fuzz.fnt");
    if (!font) return 0;
    const engine::BMFontLayout::Options options[] = {
        {}, {40.0f, engine::TextAlignment::Center, false}, {25.0f, engine::TextAlignment::Right, true}};
    for (const auto& o : options)
        engine::BMFontLayout::layout(*font, "0 12\n34 a\xE6\x97\xA5 56789", o);
    return 0;
}
