/*
 * Checks Base64 by comparing exact strings in both directions, then by the line breaks it must
 * tolerate and the text it must refuse, and last by a round trip over five mebibytes.
 */
#include "engine/data/Base64.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using engine::Base64;

TEST(Base64Test, StandardVectorsBothWays) {
    // The last row passes its length because the leading zero byte would otherwise end the string
    // at once.
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xFF\xFE", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : rows) {
        EXPECT_EQ(Base64::encode(bytes), text);
        EXPECT_EQ(Base64::decode(text), bytes) << text;
    }
}

TEST(Base64Test, DecodesTextWrappedOverLines) {
    EXPECT_EQ(Base64::decode("Zm9v\nYmFy\r\n"), "foobar");
    EXPECT_EQ(Base64::decode("  Zm9v YmE=\n"), "fooba");
}

TEST(Base64Test, RejectsMalformedText) {
    for (const char* text : {"Zm9v!", "Zm9", "Z", "Zm9v\x01", "Zg==Zg==x"}) {
        EXPECT_EQ(Base64::decode(text), std::nullopt) << text;
    }
}

TEST(Base64Test, LongInputRoundTrips) {
    std::string bytes;
    // The product fits an int: 5242879 * 131 is about 687 million.
    for (int i = 0; i < (5 << 20); ++i)
        bytes += static_cast<char>(i * 131 % 251);
    std::string text = Base64::encode(bytes);
    EXPECT_EQ(text.size(), 4 * ((bytes.size() + 2) / 3));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Base64::decode(text), bytes);
}

} // namespace
