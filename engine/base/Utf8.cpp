/*
 * Converts between UTF-8 bytes and code points, substituting U+FFFD for what is invalid. Decoding,
 * counting and cutting all step through the same decoder, so they agree on where each character
 * starts. Encoding goes through append, which makes the same substitution.
 */
#include "engine/base/Utf8.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes one sequence at pos; returns its length and stores the code point (U+FFFD when malformed).
std::size_t decodeOne(std::string_view text, std::size_t pos, char32_t& out) {
    // Callers must ensure pos is inside the text, as this read is unchecked.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t minimum = 0;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        out = kReplacement;
        return 1;
    }
    // A sequence cut off by the end of the text gives up one byte at a time: a trailing E2 82
    // becomes two replacements.
    if (pos + length > text.size()) {
        out = kReplacement;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(c)) {
            out = kReplacement;
            // Consuming only the lead byte lets the byte that broke the sequence be decoded
            // afresh: C3 41 gives U+FFFD and then 'A'.
            return 1;
        }
        // Each continuation byte adds six low bits: E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        out = kReplacement;
        return 1;
    }
    out = value;
    return length;
}

} // namespace

std::u32string Utf8::decode(std::string_view text) {
    std::u32string out;
    decodeInto(text, out);
    return out;
}

void Utf8::decodeInto(std::string_view text, std::u32string& out) {
    out.clear();
    // Every character uses at least one byte, so the byte count is an upper bound and the loop
    // never reallocates.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        pos += decodeOne(text, pos, c);
        out.push_back(c);
    }
}

void Utf8::append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf8::encode(std::u32string_view codePoints) {
    std::string out;
    // Exact for ASCII only; longer sequences make the string grow.
    out.reserve(codePoints.size());
    for (char32_t c : codePoints)
        append(out, c);
    return out;
}

std::size_t Utf8::sequenceLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    char32_t ignored = 0;
    return decodeOne(text, pos, ignored);
}

std::size_t Utf8::length(std::string_view text) {
    std::size_t count = 0;
    // Inside the text sequenceLength returns at least 1, so the loop always advances.
    for (std::size_t pos = 0; pos < text.size(); pos += sequenceLength(text, pos))
        ++count;
    return count;
}

std::string_view Utf8::prefix(std::string_view text, std::size_t maxChars) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < maxChars && pos < text.size(); ++n)
        pos += sequenceLength(text, pos);
    // The result is a view into the caller's bytes and lives no longer than they do.
    return text.substr(0, pos);
}

} // namespace engine
