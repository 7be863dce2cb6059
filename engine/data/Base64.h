#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Base64 with the standard alphabet and "=" padding (libcrypto underneath). Byte buffers are std::string.
class Base64 {
public:
    // One line, no line breaks.
    static std::string encode(std::string_view bytes);
    // Accepts line breaks and blanks between characters, as text files wrap it. Empty text decodes to no
    // bytes; a character outside the alphabet, misplaced padding or a cut-off final group gives nullopt.
    static std::optional<std::string> decode(std::string_view text);
};

} // namespace engine
