/*
 * Checks that device tokens are random, are stored as a hash and match only that hash.
 */
#include "DeviceToken.h"

#include <gtest/gtest.h>

namespace {

using server::DeviceToken;

TEST(DeviceTokenTest, HashIsSha256AndOnlyTheRightTokenMatches) {
    // The well-known SHA-256 digest of "abc", which also pins the output to lower-case hex.
    EXPECT_EQ(DeviceToken::hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::string token = DeviceToken::generate();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(DeviceToken::generate(), token);
    std::string stored = DeviceToken::hash(token);
    EXPECT_TRUE(DeviceToken::matches(token, stored));
    // A correct beginning is not enough; the whole token must agree.
    EXPECT_FALSE(DeviceToken::matches(token + "0", stored));
    EXPECT_FALSE(DeviceToken::matches("", stored));
    EXPECT_FALSE(DeviceToken::matches("", "")); // a device without a token
}

} // namespace
