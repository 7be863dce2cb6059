/*
 * Wraps zlib's streaming calls for whole buffers held in memory: inflating refuses input longer
 * than zlib's count type can express, while the checksum splits such input over several calls.
 */
#include "engine/data/Zlib.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace engine {

std::optional<std::string> Zlib::inflate(std::string_view bytes, Wrapper wrapper, std::size_t limit) {
    if (bytes.size() > UINT_MAX) return std::nullopt;
    z_stream stream{};
    // 16 + MAX_WBITS: expect a gzip header.
    if (inflateInit2(&stream, wrapper == Wrapper::Gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
        return std::nullopt;
    std::string out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    // Truncated input, empty input included, makes zlib report Z_BUF_ERROR once it can make no
    // progress, which ends the loop without Z_STREAM_END.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.append(buffer, sizeof buffer - stream.avail_out);
        // Checked after each chunk, so out overshoots limit by at most one buffer; exactly limit
        // bytes pass. It also overrides a Z_STREAM_END just received.
        if (out.size() > limit) status = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

std::uint32_t Zlib::crc32(std::string_view bytes) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    // zlib takes at most UINT_MAX bytes a call.
    for (std::size_t done = 0; done < bytes.size();) {
        const auto part = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, UINT_MAX));
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), part);
        done += part;
    }
    return static_cast<std::uint32_t>(crc);
}

} // namespace engine
