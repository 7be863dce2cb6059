/*
 * Makes random device tokens and checks them against stored SHA-256 hashes, both written as
 * lower-case hex; a failing OpenSSL call throws instead of returning a partial value.
 */
#include "DeviceToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace server {

namespace {

std::string hex(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        // High four bits first, so each byte gives two characters: 0x3f becomes "3f".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

} // namespace

std::string DeviceToken::generate() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
        throw std::runtime_error("no random bytes for a device token");
    }
    return hex(bytes, sizeof(bytes));
}

std::string DeviceToken::hash(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return hex(digest, length);
}

bool DeviceToken::matches(const std::string& token, const std::string& storedHash) {
    if (storedHash.empty()) {
        return false;
    }
    std::string computed = hash(token);
    // Lengths are compared first because CRYPTO_memcmp reads the same count from both buffers; a
    // shorter storedHash would be read past its end.
    return computed.size() == storedHash.size() &&
           CRYPTO_memcmp(computed.data(), storedHash.data(), computed.size()) == 0;
}

} // namespace server
