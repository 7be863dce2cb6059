#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// UTF-8 helpers for text that comes from outside (fonts, settings, the keyboard). Malformed input never
// fails: each byte that does not start a valid sequence decodes as U+FFFD on its own, so a bad byte
// costs one character and never hides the rest of the text.
class Utf8 {
public:
    static std::u32string decode(std::string_view text);
    // The same into out, its buffer reused.
    static void decodeInto(std::string_view text, std::u32string& out);
    static void append(std::string& out, char32_t codePoint);
    static std::string encode(std::u32string_view codePoints);
    // Number of characters as decode() counts them.
    static std::size_t length(std::string_view text);
    // The longest prefix holding at most maxChars characters; never splits a sequence.
    static std::string_view prefix(std::string_view text, std::size_t maxChars);
    // Byte length of the sequence starting at text[pos] (1 for a malformed byte); 0 at the end.
    static std::size_t sequenceLength(std::string_view text, std::size_t pos);
};

} // namespace engine
