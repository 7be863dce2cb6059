#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace engine {

// SHA-1 (FIPS 180-4, libcrypto underneath), fed in pieces or in one call.
class Sha1 {
public:
    using Digest = std::array<std::uint8_t, 20>;

    Sha1();
    ~Sha1();
    Sha1(const Sha1&) = delete;
    Sha1& operator=(const Sha1&) = delete;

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
    evp_md_ctx_st* context_;
};

} // namespace engine
