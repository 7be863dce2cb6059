/*
 * Wraps a libcrypto digest context that is kept ready for input: the constructor starts it, and
 * finish() starts it again after taking the result. The one-call digest() follows the same path on
 * a local object.
 */
#include "engine/data/Sha1.h"

#include <cstdlib>
#include <openssl/evp.h>

namespace engine {

namespace {
void start(EVP_MD_CTX* md) {
    // Fails only when libcrypto cannot allocate; nothing sensible is left to do then.
    if (!md || EVP_DigestInit_ex(md, EVP_sha1(), nullptr) != 1) std::abort();
}
} // namespace

Sha1::Sha1() : context_(EVP_MD_CTX_new()) {
    start(context_);
}

Sha1::~Sha1() {
    EVP_MD_CTX_free(context_);
}

void Sha1::update(std::string_view bytes) {
    // An empty view may hold a null pointer, and adding no bytes would not change the digest.
    if (!bytes.empty()) EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

Sha1::Digest Sha1::finish() {
    Digest digest{};
    unsigned length = 0;
    EVP_DigestFinal_ex(context_, digest.data(), &length);
    start(context_);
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
        // The high half comes first: byte 0xA3 at index 1 puts 'a' at 2 and '3' at 3.
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    return hex;
}

} // namespace engine
