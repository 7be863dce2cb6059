/*
 * Checks the SHA-1 code against fixed digests and against libcrypto. The one-shot digest and the
 * update and finish sequence have to agree however the input is cut into pieces. One object can
 * serve several messages, since finish also resets it.
 */
#include "engine/data/Sha1.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <string>

namespace {

using engine::Sha1;

TEST(Sha1Test, KnownDigests) {
    // The last row gives its length explicitly, because a C string would end at the first of its
    // two zero bytes.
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
    // 1000 is not a multiple of SHA-1's 64-byte block, so updates keep starting inside a partly
    // filled block; the total is one million bytes.
    const std::string block(1000, 'a');
    for (int i = 0; i < 1000; ++i)
        sha.update(block);
    EXPECT_EQ(Sha1::toHex(sha.finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // The object starts over after finish().
    sha.update("abc");
    EXPECT_EQ(Sha1::toHex(sha.finish()), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Every length across the padding's edges (55, 56, 63, 64 bytes and their next blocks), fed whole and in
// two pieces split anywhere, against libcrypto's digest.
TEST(Sha1Test, EveryLengthAndSplitMatchesLibcrypto) {
    std::string bytes;
    // 37 is odd, so the 200 bytes all differ modulo 256, and a lost or swapped byte changes the
    // input.
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(i * 37 + 11);
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const std::string_view whole = std::string_view(bytes).substr(0, length);
        Sha1::Digest expected{};
        unsigned size = 0;
        ASSERT_EQ(EVP_Digest(whole.data(), whole.size(), expected.data(), &size, EVP_sha1(), nullptr), 1);
        EXPECT_EQ(Sha1::digest(whole), expected) << length << " bytes";
        // Split 0 gives an empty first piece, and a length that is a multiple of 7 also gives an
        // empty second one.
        for (std::size_t split = 0; split <= length; split += 7) {
            Sha1 sha;
            sha.update(whole.substr(0, split));
            sha.update(whole.substr(split));
            EXPECT_EQ(sha.finish(), expected) << length << " bytes split at " << split;
        }
    }
}

TEST(Sha1Test, HexIsLowerCaseTwoDigitsPerByte) {
    Sha1::Digest digest{};
    // 0x0A shows the leading zero and 0xFF the lower case; sitting at the two ends they also fix
    // the byte order.
    digest[0] = 0x0A;
    digest[19] = 0xFF;
    EXPECT_EQ(Sha1::toHex(digest), "0a000000000000000000000000000000000000ff");
}

} // namespace
