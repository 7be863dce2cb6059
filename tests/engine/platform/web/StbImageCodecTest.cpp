/*
 * Checks StbImageCodec against SdlImageCodec, which serves as the reference. PNG bytes, read from
 * the project's assets or encoded in memory with libpng, go through both codecs, and the results
 * must match byte for byte; a JPEG only has to come out close. Damaged input must be refused. The
 * save tests run the other way: a small picture is written to a temporary PNG, read back as raw
 * bytes and decoded again, so the pixels make a full round trip.
 */
#include "engine/platform/web/StbImageCodec.h"

#include "engine/platform/sdl/SdlImageCodec.h"

#include <SDL_image.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <png.h>
#include <unistd.h>

namespace engine {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so the failure shows up at the caller's check of the decode or the size.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The codec fills the size and the pixels through references into d, and its return value goes
// into ok. Check ok before using the other fields.
Decoded decodeWith(Image::Codec& codec, const std::string& bytes) {
    Decoded d;
    d.ok = codec.decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), d.width, d.height,
                        d.rgba);
    return d;
}

// Both codecs give exactly the same picture for these bytes.
void expectSamePixels(const std::string& bytes, const std::string& what) {
    // The ASSERTs below leave only this function, so a caller's loop still goes on to its next
    // picture after a failure here.
    SdlImageCodec reference;
    StbImageCodec codec;
    const Decoded expected = decodeWith(reference, bytes);
    const Decoded actual = decodeWith(codec, bytes);
    ASSERT_TRUE(expected.ok) << what;
    ASSERT_TRUE(actual.ok) << what;
    EXPECT_EQ(actual.width, expected.width) << what;
    EXPECT_EQ(actual.height, expected.height) << what;
    // The four-iterator form stops at the end of the shorter buffer, so buffers of different
    // lengths are safe to compare. The offset counts bytes, four to a pixel: 10 means the blue
    // byte of pixel 2.
    const auto [first, _] =
        std::mismatch(actual.rgba.begin(), actual.rgba.end(), expected.rgba.begin(), expected.rgba.end());
    EXPECT_TRUE(actual.rgba == expected.rgba)
        << what << ": first differing byte " << (first - actual.rgba.begin()) << " of " << actual.rgba.size();
}

// Directory iteration has no fixed order, so the paths are sorted to keep runs and their failure
// output in the same order. The extension match is exact: a file ending in .PNG is passed over.
std::vector<std::filesystem::path> projectPngs() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(SKYLARKEN_SOURCE_DIR) + "/assets")) {
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(StbImageCodecTest, ProjectPngsDecodeToTheSdlCodecsPixels) {
    const auto files = projectPngs();
    // Without this, an empty list would let the loop pass with nothing compared.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files)
        expectSamePixels(readBytes(file), file.string());
}

// A PNG of a format the game's own files do not use, written by libpng from 8-bit samples (16-bit ones
// are each sample twice over, so truncating and rounding would differ).
struct Format {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool transparentIndex; // palette only: index 1 half clear
};

// libpng calls this with each piece of its output. The io pointer is the string that encodePng
// handed to png_set_write_fn, so that string has to live until writing ends.
void writeToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Returns the bytes of a whole PNG, or an empty string when libpng reports an error. The pixel
// pattern depends only on the position and the channel, so the same arguments give the same
// samples.
std::string encodePng(const Format& format, int width, int height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler of our own, libpng reports a failure by jumping back here with a
    // nonzero value, so this must be set before the calls that can fail.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &writeToString, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 format.bitDepth, format.colorType,
                 format.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    if (format.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Sixteen entries are as many as a 4-bit index can reach, and no component leaves the byte
        // range: entry 15 is (240, 120, 75).
        for (int i = 0; i < 16; ++i)
            palette.push_back({static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 9),
                               static_cast<png_byte>(i * 5)});
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (format.transparentIndex) {
            // A tRNS chunk may be shorter than the palette: entry 0 is opaque, entry 1 has alpha
            // 128, and the entries after them count as opaque.
            png_byte alpha[2] = {255, 128};
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const int bytesPerSample = format.bitDepth == 16 ? 2 : 1;
    // The rows own the pixels and must outlive png_write_image, which reads them through bare
    // pointers.
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        auto& row = rows[static_cast<std::size_t>(y)];
        // Resizing also zeroes the row, which the |= for packed samples relies on. Thirteen pixels
        // of 4 bits take 7 bytes, of 1 bit 2 bytes.
        row.resize(png_get_rowbytes(png, info));
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // The channel term makes neighbouring channels differ, so swapped channels would
                // show. At x 1, y 2, channel 1 the sample is 37 + 22 + 71 = 130.
                const auto sample = static_cast<png_byte>((x * 37 + y * 11 + c * 71) & 0xFF);
                if (format.bitDepth < 8) {
                    const int max = (1 << format.bitDepth) - 1;
                    const int perByte = 8 / format.bitDepth;
                    const int value =
                        format.colorType == PNG_COLOR_TYPE_PALETTE ? (x + y) % 16 & max : sample & max;
                    // PNG packs the leftmost pixel into the highest bits. At 4 bits, x = 2 goes to
                    // byte 1 shifted by 4, and x = 3 to the same byte shifted by 0.
                    row[static_cast<std::size_t>(x / perByte)] |=
                        static_cast<png_byte>(value << (8 - format.bitDepth * (x % perByte + 1)));
                } else if (format.colorType == PNG_COLOR_TYPE_PALETTE) {
                    // The modulo keeps the index inside the 16-entry palette; x + y reaches 18 in
                    // a 13 by 7 picture.
                    row[static_cast<std::size_t>(x)] = static_cast<png_byte>((x + y) % 16);
                } else {
                    // Writing the same byte twice makes a 16-bit sample independent of byte order.
                    // For x = 1, channel 2 of four, the bytes are 12 and 13.
                    for (int b = 0; b < bytesPerSample; ++b)
                        row[(static_cast<std::size_t>(x) * channels + c) * bytesPerSample + b] = sample;
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    pointers.reserve(rows.size());
    for (auto& row : rows)
        pointers.push_back(row.data());
    // Takes the whole picture at once and runs the Adam7 passes itself, so interlaced formats need
    // no extra loop here.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(StbImageCodecTest, OtherPngFormatsDecodeToTheSdlCodecsPixels) {
    const Format formats[] = {
        {"rgba8", PNG_COLOR_TYPE_RGBA, 8, false, false},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"gray8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"gray-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"gray1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"gray4", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette4-transparent", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette8-transparent", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false, false},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"rgb8-interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"rgba8-interlaced", PNG_COLOR_TYPE_RGBA, 8, true, false},
    };
    for (const Format& format : formats) {
        // The odd width leaves the last byte of a 1-bit or 4-bit row only partly used, so a
        // decoder that takes padding bits for pixels would differ.
        const std::string bytes = encodePng(format, 13, 7);
        ASSERT_FALSE(bytes.empty()) << format.name;
        expectSamePixels(bytes, format.name);
    }
}

TEST(StbImageCodecTest, JpegDecodesCloseToTheSdlCodecs) {
    // No JPEG ships with the game: one is made here through SDL_image from a smooth picture. Two JPEG
    // decoders may round their transforms differently, so the pixels must only be close.
    const int width = 64;
    const int height = 48;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // None of these values wraps: red ends at 252, green at 235, and blue stays between 81
            // and 191. A wrap would make a sharp edge, where JPEG decoders differ more.
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>(128 + (x - y));
            p[3] = 255;
        }
    }
    // The surface borrows the pixels of rgba rather than copying them, so rgba must stay alive and
    // unresized until the surface is freed. The pitch is four bytes per pixel.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    // The process id keeps test processes running at the same time from sharing a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("stb-codec-" + std::to_string(::getpid()) + ".jpg");
    ASSERT_EQ(IMG_SaveJPG(surface, file.string().c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    const std::string bytes = readBytes(file);
    std::filesystem::remove(file);

    SdlImageCodec reference;
    StbImageCodec codec;
    const Decoded expected = decodeWith(reference, bytes);
    const Decoded actual = decodeWith(codec, bytes);
    ASSERT_TRUE(expected.ok);
    ASSERT_TRUE(actual.ok);
    ASSERT_EQ(actual.width, width);
    ASSERT_EQ(actual.height, height);
    // The loop below indexes both buffers with one counter, so their sizes must agree first.
    ASSERT_EQ(actual.rgba.size(), expected.rgba.size());
    int largest = 0;
    long total = 0;
    for (std::size_t i = 0; i < actual.rgba.size(); ++i) {
        const int difference = std::abs(actual.rgba[i] - expected.rgba[i]);
        largest = std::max(largest, difference);
        total += difference;
    }
    // Two limits work together: no single byte may be off by more than 8, and the average over all
    // 12288 bytes, alpha included, must stay below 1, which catches a small shift across the whole
    // picture.
    EXPECT_LE(largest, 8);
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(actual.rgba.size()), 1.0);
}

TEST(StbImageCodecTest, BadBytesDecodeToNothing) {
    const std::string png = encodePng({"rgba8", PNG_COLOR_TYPE_RGBA, 8, false, false}, 16, 16);
    const std::string cases[] = {
        "",
        "not a picture at all",
        png.substr(0, 8),              // the signature alone
        png.substr(0, png.size() / 2), // cut in the middle of its pixels
        "\xFF\xD8\xFF\xE0",            // a JPEG's first marker and nothing else
    };
    StbImageCodec codec;
    // The byte count in the message tells the cases apart: 0 for the empty one, 20 for the text, 8
    // for the signature and 4 for the JPEG marker.
    for (const std::string& bytes : cases) {
        int width = -1;
        int height = -1;
        std::vector<std::uint8_t> rgba;
        EXPECT_FALSE(codec.decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), width,
                                  height, rgba))
            << bytes.size() << " bytes";
    }
}

class StbImageCodecSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Width and height differ so that a swap shows. The fully clear pixel still has a colour,
        // which would be lost if saving premultiplied or dropped it, and (4, 2) is the last pixel
        // of the buffer.
        picture.initWithColor(5, 3, {10, 20, 30, 255});
        picture.setPixel(1, 0, {200, 100, 50, 0});
        picture.setPixel(4, 2, {1, 2, 3, 128});
    }
    // Removing a file that does not exist is no error, so a test that saved nothing also ends
    // cleanly.
    void TearDown() override { std::filesystem::remove(file); }

    // The space and the UTF-8 bytes of a non-ASCII letter make each save cope with more than a
    // plain name.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("stb-save-" + std::to_string(::getpid()) + " \xC3\xA9.png");
    Image picture;
};

TEST_F(StbImageCodecSaveTest, SavedPngReadsBackTheSamePixelsThroughBothCodecs) {
    StbImageCodec codec;
    ASSERT_TRUE(codec.savePng(picture, file.string(), true));
    const std::string bytes = readBytes(file);
    const std::vector<std::uint8_t> original(picture.getData(), picture.getData() + picture.getDataLength());
    SdlImageCodec reference;
    // The casts give both pointers the base type, which the braced list needs to be iterable.
    for (Image::Codec* reader :
         {static_cast<Image::Codec*>(&codec), static_cast<Image::Codec*>(&reference)}) {
        const Decoded back = decodeWith(*reader, bytes);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.width, 5);
        EXPECT_EQ(back.height, 3);
        EXPECT_EQ(back.rgba, original);
    }
}

TEST_F(StbImageCodecSaveTest, SavedWithoutAlphaIsAnRgbFileOfTheSameColours) {
    StbImageCodec codec;
    ASSERT_TRUE(codec.savePng(picture, file.string(), false));
    const std::string bytes = readBytes(file);
    ASSERT_GT(bytes.size(), 26u);
    // The signature takes 8 bytes, the chunk length and type 8, width and height 8, and the bit
    // depth 1, which puts the colour type at offset 25.
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_RGB); // IHDR's colour type
    const Decoded back = decodeWith(codec, bytes);
    ASSERT_TRUE(back.ok);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Color4B expected = picture.getPixel(x, y);
            const std::uint8_t* p = &back.rgba[(static_cast<std::size_t>(y) * 5 + x) * 4];
            // Alpha is replaced by 255 and the colours are kept as stored, not blended: the clear
            // pixel at (1, 0) reads back as (200, 100, 50, 255).
            EXPECT_EQ((Color4B{p[0], p[1], p[2], p[3]}), (Color4B{expected.r, expected.g, expected.b, 255}))
                << x << "," << y;
        }
    }
}

TEST_F(StbImageCodecSaveTest, UnwritablePathOrEmptyImageFails) {
    StbImageCodec codec;
    EXPECT_FALSE(codec.savePng(picture, (file.parent_path() / "no-such-folder" / "x.png").string(), true));
    EXPECT_FALSE(codec.savePng(Image(), file.string(), true));
    // A refused save must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace engine
