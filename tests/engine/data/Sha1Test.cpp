/*
 * Compares Sha1 with known digests, both through the one-call hexDigest and through update and
 * finish on an object, and checks the hex formatting separately.
 */
#include "engine/data/Sha1.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using engine::Sha1;

TEST(Sha1Test, KnownDigests) {
    const std::pair<std::string, const char*> rows[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string("\0\0", 2), "1489f923c4dca729178b3e3233458550d8dddf29"},
    };
    for (const auto& [bytes, hex] : rows)
        EXPECT_EQ(Sha1::hexDigest(bytes), hex);
}

TEST(Sha1Test, PiecesGiveTheDigestOfTheWhole) {
    Sha1 sha;
    const std::string block(1000, 'a');
    // One million bytes in total. A piece of 1000 bytes is 15 blocks of 64 plus 40 left over, so
    // the leftovers must carry over between calls.
    for (int i = 0; i < 1000; ++i)
        sha.update(block);
    EXPECT_EQ(Sha1::toHex(sha.finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // The object starts over after finish().
    sha.update("abc");
    EXPECT_EQ(Sha1::toHex(sha.finish()), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1Test, HexIsLowerCaseTwoDigitsPerByte) {
    Sha1::Digest digest{};
    digest[0] = 0x0A;
    digest[19] = 0xFF;
    EXPECT_EQ(Sha1::toHex(digest), "0a000000000000000000000000000000000000ff");
}

} // namespace
