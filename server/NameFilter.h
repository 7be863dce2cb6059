#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server {

// Cleans a player name: invalid UTF-8 becomes U+FFFD, control characters go, spaces at both ends are
// trimmed, every word of the list (ASCII letters matched without case) becomes as many "*" as it has
// characters, and the result is cut to at most kMaxBytes without splitting a character.
class NameFilter {
public:
    static constexpr std::size_t kMaxBytes = 12;

    explicit NameFilter(const std::vector<std::string>& words);
    // One word a line; blank lines and lines starting with "#" are skipped. Throws std::runtime_error when
    // the file cannot be read.
    static NameFilter load(const std::string& path);

    std::string clean(std::string_view name) const;
    // Whether text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
    static bool validUtf8(std::string_view text);

private:
    std::vector<std::u32string> words_; // lower-cased
};

} // namespace server
