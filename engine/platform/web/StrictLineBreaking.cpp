#include "engine/scene/StrictLineBreaking.h"

#include <linebreak.h>
#include <mutex>

namespace engine {

// The browser build's libunibreak (6.x) breaks strictly itself for a language named "CODE-strict".
std::string StrictLineBreaking::language(const std::string& code) {
    static std::once_flag once;
    std::call_once(once, [] { init_linebreak(); });
    return code.empty() ? code : code + "-strict";
}

char32_t StrictLineBreaking::standIn(char32_t c) {
    return c;
}

} // namespace engine
