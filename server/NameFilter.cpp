/*
 * Turns a raw player name into its filtered form: clean decodes the UTF-8 into code points, drops
 * control characters, trims, stars the listed words and encodes the rest up to the byte limit.
 * Working on code points makes one star stand for one character and keeps the cut between
 * characters. The listed words and the name are folded by the same function, so they compare
 * alike. validUtf8 uses the same strict decoder but reports bad bytes instead of replacing them.
 */
#include "NameFilter.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace server {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at text[at]; returns its length in bytes, 0 when the bytes there are not UTF-8.
std::size_t decode(std::string_view text, std::size_t at, char32_t& out) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) {
        return 0;
    }
    // The shift leaves the payload bits of the lead byte: for C3 A9 this is 0xC3 & 0x1F = 3, and
    // the loop then makes (3 << 6) | 0x29 = 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest value each length may encode, which rejects overlong forms: C0 80 decodes to 0,
    // below the 0x80 that two bytes must reach.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    out = value;
    return length;
}

std::u32string decodeAll(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        std::size_t length = decode(text, at, c);
        out += length ? c : kReplacement;
        // A bad byte moves on by one, so the loop ends and each such byte gets its own U+FFFD: a
        // cut-off E3 81 gives two.
        at += length ? length : 1;
    }
    return out;
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Folds ASCII letters alone and one code point to one, so a position in the folded copy is the
// same position in the original.
char32_t lower(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

bool space(char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0x3000;
}

std::u32string trimmed(const std::u32string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && space(text[begin])) {
        ++begin;
    }
    while (end > begin && space(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

} // namespace

NameFilter::NameFilter(const std::vector<std::string>& words) {
    for (const auto& word : words) {
        std::u32string decoded = decodeAll(word);
        std::transform(decoded.begin(), decoded.end(), decoded.begin(), lower);
        // An empty word would match at every position, and the search in clean would never move
        // on.
        if (!decoded.empty()) {
            words_.push_back(std::move(decoded));
        }
    }
    // Longer words first, so a word that contains another is starred whole.
    std::sort(words_.begin(), words_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
}

NameFilter NameFilter::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read the word list " + path);
    }
    std::vector<std::string> words;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            // A file with CRLF line ends leaves the \r on the word, and no cleaned name could
            // match it, since control characters are dropped there.
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            words.push_back(line);
        }
    }
    return NameFilter(words);
}

bool NameFilter::validUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        std::size_t length = decode(text, at, c);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string NameFilter::clean(std::string_view name) const {
    std::u32string text;
    // Control characters go before the matching, so one standing inside a listed word does not
    // keep it from being found.
    for (char32_t c : decodeAll(name)) {
        if (!control(c)) {
            text += c;
        }
    }
    text = trimmed(text);
    std::u32string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(), lower);
    for (const auto& word : words_) {
        for (std::size_t at = folded.find(word); at != std::u32string::npos;
             at = folded.find(word, at + word.size())) {
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(at), word.size(), U'*');
            // The folded copy is starred as well, so a shorter word does not find its letters
            // again in a part already replaced.
            std::fill_n(folded.begin() + static_cast<std::ptrdiff_t>(at), word.size(), U'*');
        }
    }
    std::string out;
    for (char32_t c : text) {
        std::string piece;
        encode(c, piece);
        // Stops at the first character that does not fit, even if a shorter one follows: five
        // three-byte characters would take 15 bytes, so four remain, 12 bytes.
        if (out.size() + piece.size() > kMaxBytes) {
            break;
        }
        out += piece;
    }
    // A cut may leave a space at the end.
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

} // namespace server
