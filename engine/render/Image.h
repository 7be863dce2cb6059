#pragma once

#include "engine/base/Color4B.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A picture in memory: 8-bit RGBA, straight (not premultiplied) alpha, rows from the top down.
// PNG and JPEG decoding and PNG encoding go through an installed Codec so that this class builds without
// any image library; the SDL platform installs one (SdlImageCodec). Without a codec those loads fail with
// a log line. PVR pages (PvrDecoder), plain or in a ".ccz" wrapper (CczArchive), are read here.
class Image {
public:
    class Codec {
    public:
        virtual ~Codec() = default;
        // Fills rgba (width * height * 4 bytes) from PNG or JPEG bytes; false on bad data.
        virtual bool decode(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
                            std::vector<std::uint8_t>& rgba) = 0;
        // withAlpha false writes an RGB file (the alpha channel left out).
        virtual bool savePng(const Image& image, const std::string& path, bool withAlpha) = 0;
    };
    // Replaces the process-wide codec; returns the previous one. Not thread-safe: set it at start-up.
    static std::unique_ptr<Codec> setCodec(std::unique_ptr<Codec> codec);
    static bool hasCodec();

    Image() = default;

    // The file's bytes through FileUtils; nullopt with the reason when it is missing (naming a file beside
    // it that differs only by letter case).
    static std::optional<std::string> readFile(const std::string& path, std::string& reason);
    // The first length bytes of it, the same way.
    static std::optional<std::string> readFileHead(const std::string& path, std::size_t length,
                                                   std::string& reason);
    // The bytes at the start of a PNG file that readPngSize needs.
    static constexpr std::size_t kPngSizeBytes = 24;
    // The size in a PNG file's header, without decoding; false for anything but a PNG of a positive size.
    static bool readPngSize(const std::uint8_t* bytes, std::size_t length, int& width, int& height);

    // Reads the file's bytes through FileUtils (so packed resources load too) and decodes them.
    // On failure the image is left empty and the reason is logged, or given to the caller in reason. A
    // missing file whose name differs only by letter case from one beside it is still missing (lookups
    // are exact, as on a phone), but the reason names that file.
    bool initWithImageFile(const std::string& path);
    bool initWithImageFile(const std::string& path, std::string& reason);
    bool initWithImageData(const std::uint8_t* bytes, std::size_t length);
    bool initWithImageData(const std::uint8_t* bytes, std::size_t length, std::string& reason);
    // Copies width * height * 4 bytes of RGBA; false (image left empty) when a size is not positive.
    bool initWithRawData(const std::uint8_t* rgba, int width, int height);
    // A picture of one colour.
    bool initWithColor(int width, int height, Color4B color);

    // Writes a PNG, RGBA or (withAlpha false) RGB; false with a log line when the image is empty or the
    // file cannot be written.
    bool saveToFile(const std::string& path, bool withAlpha = true) const;

    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::uint8_t* getData() const { return pixels_.data(); }
    std::uint8_t* getData() { return pixels_.data(); }
    std::size_t getDataLength() const { return pixels_.size(); }
    // The pixel at (x, y), y down from the top; transparent black outside the picture.
    Color4B getPixel(int x, int y) const;
    void setPixel(int x, int y, Color4B color);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace engine
