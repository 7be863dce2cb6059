#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// SHA-1 (FIPS 180-4), fed in pieces or in one call. Allocates nothing: an object kept between digests
// costs a settings save no heap memory.
class Sha1 {
public:
    using Digest = std::array<std::uint8_t, 20>;

    Sha1() { start(); }

    void update(std::string_view bytes);
    // The digest of everything given so far; the object starts over afterwards.
    Digest finish();

    static Digest digest(std::string_view bytes);
    // Two lower-case hexadecimal digits per byte, in order: 40 characters.
    static std::string toHex(const Digest& digest);
    using Hex = std::array<char, 40>;
    static Hex hexOf(const Digest& digest);
    static std::string hexDigest(std::string_view bytes) { return toHex(digest(bytes)); }

private:
    void start();
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 5> state_{};
    std::array<std::uint8_t, 64> block_{};
    std::size_t filled_ = 0;   // bytes of block_ waiting for the rest of their block
    std::uint64_t length_ = 0; // bytes given since the start
};

} // namespace engine
