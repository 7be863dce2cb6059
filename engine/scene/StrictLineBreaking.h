#pragma once

#include <string>

namespace engine {

// How LineBreaker gets strict breaking for Chinese and Japanese (no line starts with a small kana or the
// prolonged sound mark) out of the line-breaking library: newer libunibreak versions do it themselves for
// a language named "CODE-strict"; older ones resolve those characters as ideographs, so each is handed
// over as a non-starter of the library's own data instead. Each build links the source for its library.
class StrictLineBreaking {
public:
    // The language name to hand the library for the device language code.
    static std::string language(const std::string& code);
    // What to hand the library in place of c.
    static char32_t standIn(char32_t c);
};

} // namespace engine
