#include "NameFilter.h"

#include <gtest/gtest.h>

namespace {

using server::NameFilter;

struct Case {
    const char* input;
    const char* clean;
};

TEST(NameFilterTest, CleansNames) {
    NameFilter filter({"darn", "Heck", "ばか", "darned"});
    const Case cases[] = {
        {"Larken", "Larken"},
        {"  Larken  ", "Larken"},
        {"La\x01r\tken\x7f", "Larken"}, // control characters go
        {"DaRn it", "**** it"},         // any ASCII case
        {"darned", "******"},           // the longer word wins
        {"oh heckheck", "oh ********"},
        {"ばかだ", "**だ"},                   // a star per character, not per byte
        {"abcdefghijklmnop", "abcdefghijkl"}, // at most 12 bytes
        {"ああああああ", "ああああ"},         // 12 bytes: four 3-byte characters, none cut
        {"abcdefghijkああ", "abcdefghijk"},   // the next character would not fit whole
        {"abcdefghijk bc", "abcdefghijk"},    // no space left at the end after the cut
        {"a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},                                    // invalid UTF-8 becomes U+FFFD
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"}, // an overlong form is invalid
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter.clean(c.input), c.clean) << "input " << c.input;
    }
}

TEST(NameFilterTest, ValidUtf8) {
    EXPECT_TRUE(NameFilter::validUtf8("héllo ばか 🐦"));
    EXPECT_FALSE(NameFilter::validUtf8("\xed\xa0\x80"));     // a surrogate
    EXPECT_FALSE(NameFilter::validUtf8("\xf4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(NameFilter::validUtf8("\xe3\x81"));         // cut short
}

TEST(NameFilterTest, ShippedWordListLoads) {
    NameFilter filter = NameFilter::load(SKYLARKEN_SOURCE_DIR "/server/data/words.txt");
    EXPECT_EQ(filter.clean("SHITbird"), "****bird");
    EXPECT_THROW(NameFilter::load("/nonexistent/words.txt"), std::runtime_error);
}

} // namespace
