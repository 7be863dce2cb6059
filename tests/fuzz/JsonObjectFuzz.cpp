// Feeds arbitrary bytes to the JSON lookups the server replies go through.
#include "engine/base/Log.h"
#include "engine/data/JsonObject.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const engine::JsonObject reply = engine::JsonObject::parse(body, "fuzz.json");
    for (const char* key : {"id", "NAME", "score", "tollgate", "online", "retcode"}) {
        (void)reply.getInt(key, 1);
        (void)reply.getString(key, "default");
    }
    const engine::JsonObject nested = reply.getObject("data");
    (void)nested.getString("name", "");
    // A key taken from the input itself reaches the case-insensitive search with odd bytes.
    (void)reply.getInt(body.substr(0, 8), 0);
    return 0;
}
