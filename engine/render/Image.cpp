/*
 * Loads, fills, edits and saves RGBA pictures. A load goes from the path through readFile to the
 * initWithImageData that takes a reason, which unwraps a .ccz and passes the bytes to PvrDecoder
 * or to the installed codec; the overloads without a reason log it instead. The image is emptied
 * before a load's checks and filled after them, so a failure leaves no old picture. The codec is
 * shared by the process without a lock, and DecodeQueue's workers reach it too, so install it
 * before they start.
 */
#include "engine/render/Image.h"

#include "engine/base/Log.h"
#include "engine/data/CczArchive.h"
#include "engine/io/FileUtils.h"
#include "engine/render/PvrDecoder.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
std::unique_ptr<Image::Codec>& installedCodec() {
    static std::unique_ptr<Image::Codec> codec;
    return codec;
}
} // namespace

// After the swap the parameter holds the old codec, so its ownership passes to the caller, and a
// result thrown away destroys it. Passing null leaves none installed.
std::unique_ptr<Image::Codec> Image::setCodec(std::unique_ptr<Codec> codec) {
    std::swap(installedCodec(), codec);
    return codec;
}

bool Image::hasCodec() {
    return installedCodec() != nullptr;
}

bool Image::initWithImageFile(const std::string& path) {
    std::string reason;
    if (initWithImageFile(path, reason)) return true;
    ENGINE_LOG("Image: cannot load \"%s\": %s", path.c_str(), reason.c_str());
    return false;
}

namespace {
void explainMissing(const std::string& path, std::string& reason) {
    reason = "no such file";
    const std::string variant = FileUtils::getInstance().findCaseVariant(path);
    if (!variant.empty()) reason += "; did you mean " + variant + "?";
}
} // namespace

std::optional<std::string> Image::readFile(const std::string& path, std::string& reason) {
    std::optional<std::string> bytes = FileUtils::getInstance().getFileData(path);
    if (!bytes) explainMissing(path, reason);
    return bytes;
}

std::optional<std::string> Image::readFileHead(const std::string& path, std::size_t length,
                                               std::string& reason) {
    std::optional<std::string> bytes = FileUtils::getInstance().getFileHead(path, length);
    if (!bytes) explainMissing(path, reason);
    return bytes;
}

bool Image::readPngSize(const std::uint8_t* bytes, std::size_t length, int& width, int& height) {
    // The signature, then the IHDR chunk: its length (13), its type, then width and height big-endian.
    static constexpr std::uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                                0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // The length test comes before memcmp, which reads 16 bytes, and covers the height's last byte
    // at offset 23. A false return leaves width and height untouched.
    if (bytes == nullptr || length < 24 || std::memcmp(bytes, kStart, sizeof kStart) != 0) return false;
    // Bytes 00 00 02 80 give 640.
    const auto bigEndian = [bytes](std::size_t at) {
        return (static_cast<std::uint32_t>(bytes[at]) << 24) |
               (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
               (static_cast<std::uint32_t>(bytes[at + 2]) << 8) | static_cast<std::uint32_t>(bytes[at + 3]);
    };
    const std::uint32_t w = bigEndian(16);
    const std::uint32_t h = bigEndian(20);
    // PNG allows up to 2^31 - 1 each; a picture whose RGBA would not fit in memory is no picture here.
    constexpr std::uint32_t kLargest = 1u << 15;
    // At the limit of 32768 a side the RGBA takes 4 GiB; the limit also makes both casts to int
    // exact.
    if (w == 0 || h == 0 || w > kLargest || h > kLargest) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool Image::initWithImageFile(const std::string& path, std::string& reason) {
    const std::optional<std::string> bytes = readFile(path, reason);
    // This path never reaches the reset in initWithImageData, so without its own a reused image
    // would keep its previous picture when the file is missing.
    if (!bytes) {
        *this = Image();
        return false;
    }
    return initWithImageData(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), reason);
}

bool Image::initWithImageData(const std::uint8_t* bytes, std::size_t length) {
    std::string reason;
    if (initWithImageData(bytes, length, reason)) return true;
    ENGINE_LOG("Image: %s", reason.c_str());
    return false;
}

bool Image::initWithImageData(const std::uint8_t* bytes, std::size_t length, std::string& reason) {
    *this = Image();
    if (bytes == nullptr || length == 0) {
        reason = "an empty file";
        return false;
    }
    std::string_view data(reinterpret_cast<const char*>(bytes), length);
    // Declared outside the branch because data becomes a view into it: the unwrapped bytes must
    // live until the decode below has read them.
    std::optional<std::string> unwrapped;
    if (CczArchive::isCcz(data)) {
        unwrapped = CczArchive::unwrap(data, reason);
        if (!unwrapped) return false;
        data = *unwrapped;
    }
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // PVR is tested before the codec, so these pages load with none installed.
    if (PvrDecoder::isPvr(data)) {
        if (!PvrDecoder::decode(data, width, height, rgba, reason)) return false;
    } else if (!installedCodec()) {
        reason = "no image codec installed";
        return false;
    } else if (!installedCodec()->decode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                                         width, height, rgba) ||
               width <= 0 || height <= 0 ||
               rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        reason = "not a PNG, JPEG or PVR picture the engine can decode";
        return false;
    }
    // A codec's result gets here only with a positive size and exactly width * height * 4 bytes (2
    // x 3 pixels need 24). getPixel and setPixel check against the size alone and rely on that.
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    return true;
}

bool Image::initWithRawData(const std::uint8_t* rgba, int width, int height) {
    *this = Image();
    // rgba must hold width * height * 4 bytes and must not point into this image's own pixels,
    // which the reset above has already let go.
    if (rgba == nullptr || width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    pixels_.assign(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return true;
}

bool Image::initWithColor(int width, int height, Color4B color) {
    *this = Image();
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = color.r;
        pixels_[i + 1] = color.g;
        pixels_[i + 2] = color.b;
        pixels_[i + 3] = color.a;
    }
    return true;
}

bool Image::saveToFile(const std::string& path, bool withAlpha) const {
    if (isEmpty()) {
        ENGINE_LOG("Image: nothing to save to \"%s\"", path.c_str());
        return false;
    }
    if (!installedCodec()) {
        ENGINE_LOG("Image: no image codec installed");
        return false;
    }
    if (!installedCodec()->savePng(*this, path, withAlpha)) {
        ENGINE_LOG("Image: cannot write \"%s\"", path.c_str());
        return false;
    }
    return true;
}

Color4B Image::getPixel(int x, int y) const {
    // An empty image has width 0, so no x passes and pixels_ is not indexed.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Four bytes a pixel, row after row: (2, 1) in a picture 5 wide starts at (1 * 5 + 2) * 4 =
    // 28.
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(x)) *
                                     4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Color4B color) {
    // Writes outside the picture are dropped without a log line.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                static_cast<std::size_t>(x)) *
                               4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

} // namespace engine
