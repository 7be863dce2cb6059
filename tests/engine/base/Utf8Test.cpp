/*
 * Checks decoding, counting, encoding and cutting of UTF-8 text, including malformed input, where
 * each bad byte turns into one U+FFFD.
 */
#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Utf8Test, DecodesValidAndReplacesMalformedBytesOneByOne) {
    const struct {
        const char* name;
        std::string text;
        std::u32string expected;
    } cases[] = {
        {"ascii", "Ab", U"Ab"},
        {"two three four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", U"\u00E9\u65E5\U0001F600"},
        {"truncated sequence", "a\xE6\x97", U"a\uFFFD\uFFFD"},
        {"stray continuation", "\x80z", U"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::decode(c.text), c.expected) << c.name;
        // The length counts the replacements too, so it agrees with decode on malformed text.
        EXPECT_EQ(Utf8::length(c.text), c.expected.size()) << c.name;
    }
    EXPECT_EQ(Utf8::encode(U"\u00E9\u65E5\U0001F600"), "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
}

TEST(Utf8Test, PrefixNeverSplitsACharacter) {
    // Split in two because a hex escape takes in every hex digit that follows, and b is one.
    const std::string text = "a\xE6\x97\xA5"
                             "b";
    EXPECT_EQ(Utf8::prefix(text, 0), "");
    // The limit counts characters, not bytes: two characters here are four bytes.
    EXPECT_EQ(Utf8::prefix(text, 2), "a\xE6\x97\xA5");
    EXPECT_EQ(Utf8::prefix(text, 9), text);
}

} // namespace
} // namespace engine
