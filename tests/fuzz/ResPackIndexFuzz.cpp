// The resource-pack index: Base64 text or a raw property list, then every entry checked against a blob
// size taken from the input. No entry that is accepted may reach past the end of the blob.
#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "game/resources/ResPackDictionaryMaker.h"
#include "game/resources/ResPackMgr.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (engine::Log::setSink([](std::string_view) {}), true);
    (void)quiet;
    if (size < 3) return 0;
    const std::uint64_t blobSize = (std::uint64_t{data[0]} << 8 | data[1]) * 16;
    std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    if (data[2] & 1) {
        auto decoded = engine::Base64::decode(text);
        if (!decoded) return 0;
        text = std::move(*decoded);
    }
    auto index = game::ResPackDictionaryMaker::dictionaryWithContentsOfBuffer(text);
    if (!index) return 0;
    for (const auto& [name, value] : index->entries()) {
        auto entry = game::ResPackMgr::parseEntry(value->text(), blobSize);
        if (entry && entry->offset + entry->length > blobSize) std::abort();
    }
    return 0;
}
