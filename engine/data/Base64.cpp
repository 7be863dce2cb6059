/*
 * Converts between bytes and Base64 text with libcrypto, in slices because its lengths are ints.
 * Encoding treats each slice on its own, while decoding carries one context through all of them,
 * so a group of four characters may straddle two slices.
 */
#include "engine/data/Base64.h"

#include <climits>
#include <cstddef>
#include <memory>
#include <openssl/evp.h>

namespace engine {

namespace {
struct DecodeContextFree {
    void operator()(EVP_ENCODE_CTX* context) const { EVP_ENCODE_CTX_free(context); }
};

unsigned char* bytesOf(std::string& buffer) {
    return reinterpret_cast<unsigned char*>(buffer.data());
}
const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}
} // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string out;
    // EVP_EncodeBlock takes an int length, so long input goes in slices of whole 3-byte groups.
    constexpr std::size_t kSlice = 3u << 20;
    // As every slice but the last is a multiple of three bytes, padding can appear only at the
    // very end.
    for (std::size_t offset = 0; offset < bytes.size(); offset += kSlice) {
        std::string_view slice = bytes.substr(offset, kSlice);
        // Four characters for each started group, plus the terminating NUL that EVP_EncodeBlock
        // writes but does not count: 4 bytes need 4 * 2 + 1 = 9.
        std::string chunk(4 * ((slice.size() + 2) / 3) + 1, '\0');
        int written = EVP_EncodeBlock(bytesOf(chunk), bytesOf(slice), static_cast<int>(slice.size()));
        out.append(chunk.data(), static_cast<std::size_t>(written));
    }
    return out;
}

std::optional<std::string> Base64::decode(std::string_view text) {
    std::unique_ptr<EVP_ENCODE_CTX, DecodeContextFree> context(EVP_ENCODE_CTX_new());
    if (!context) return std::nullopt;
    EVP_DecodeInit(context.get());
    std::string out;
    constexpr std::size_t kSlice = std::size_t{1} << 20;
    // Three bytes per four characters, with spare room for characters the context held back from
    // the slice before.
    std::string chunk(kSlice / 4 * 3 + 80, '\0');
    std::size_t offset = 0;
    do {
        std::string_view slice = text.substr(offset, kSlice);
        int written = 0;
        // Only a negative result is an error; 0 reports that the end of the data was reached.
        if (EVP_DecodeUpdate(context.get(), bytesOf(chunk), &written, bytesOf(slice),
                             static_cast<int>(slice.size())) < 0) {
            return std::nullopt;
        }
        out.append(chunk.data(), static_cast<std::size_t>(written));
        offset += slice.size();
    } while (offset < text.size());
    int written = 0;
    if (EVP_DecodeFinal(context.get(), bytesOf(chunk), &written) < 0) return std::nullopt;
    out.append(chunk.data(), static_cast<std::size_t>(written));
    return out;
}

} // namespace engine
