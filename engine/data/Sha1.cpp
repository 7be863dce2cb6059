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
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (std::uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

} // namespace engine
