/*
 * Digests bytes in 64-byte blocks. update compresses each block as it fills and keeps the
 * remainder in block_, so the way the input is cut into pieces does not change the digest. finish
 * feeds the padding and length through update, reads the digest out of state_ and calls start,
 * which leaves the object ready for the next input.
 */
#include "engine/data/Sha1.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine {

// Written here because libcrypto 3.0 allocates its digest's context again at every start, and a settings
// save digests two values.

void Sha1::start() {
    state_ = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    filled_ = 0;
    length_ = 0;
}

void Sha1::compress(const std::uint8_t* block) {
    std::uint32_t w[80];
    // Building each word by shifts makes the digest independent of the machine's byte order.
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* word = block + static_cast<std::ptrdiff_t>(4) * i;
        w[i] = (std::uint32_t{word[0]} << 24) | (std::uint32_t{word[1]} << 16) |
               (std::uint32_t{word[2]} << 8) | std::uint32_t{word[3]};
    }
    for (int i = 16; i < 80; ++i)
        w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    auto [a, b, c, d, e] = state_;
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t next = std::rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = next;
    }
    // Adding to the old state instead of replacing it makes the digest depend on every earlier
    // block.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

void Sha1::update(std::string_view bytes) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t left = bytes.size();
    length_ += left;
    // A waiting block is topped up first: with 60 bytes held and 10 given, 4 complete it and 6 go
    // on below.
    if (filled_ > 0) {
        const std::size_t taken = std::min(left, block_.size() - filled_);
        std::memcpy(block_.data() + filled_, in, taken);
        filled_ += taken;
        in += taken;
        left -= taken;
        // Returning here keeps the new filled_; falling through would set it to left, now 0, and
        // lose the held bytes.
        if (filled_ < block_.size()) return;
        compress(block_.data());
        filled_ = 0;
    }
    for (; left >= block_.size(); in += block_.size(), left -= block_.size())
        compress(in);
    if (left > 0) std::memcpy(block_.data(), in, left);
    filled_ = left;
}

Sha1::Digest Sha1::finish() {
    // Taken before the padding goes in, because update adds the padding to length_ as well.
    const std::uint64_t bits = length_ * 8;
    // A one bit, zeros up to 8 bytes short of a block's end, then the length in bits, big-endian.
    static constexpr std::uint8_t kPadding[64] = {0x80};
    // Stops 8 bytes short of a block's end: 3 bytes held take 53 of padding, while 60 held take 60
    // and run into a second block.
    const std::size_t padding = filled_ < 56 ? 56 - filled_ : 120 - filled_;
    update(std::string_view(reinterpret_cast<const char*>(kPadding), padding));
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    update(std::string_view(reinterpret_cast<const char*>(length), sizeof length));
    Digest digest{};
    // Each state word yields four bytes, highest first, so byte 5 is bits 16 to 23 of state_[1].
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
    start();
    return digest;
}

Sha1::Digest Sha1::digest(std::string_view bytes) {
    Sha1 sha;
    sha.update(bytes);
    return sha.finish();
}

std::string Sha1::toHex(const Digest& digest) {
    const Hex hex = hexOf(digest);
    return std::string(hex.data(), hex.size());
}

Sha1::Hex Sha1::hexOf(const Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    Hex hex{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // The high half comes first: 0xA5 becomes "a5".
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    return hex;
}

} // namespace engine
