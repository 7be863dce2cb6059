/*
 * Builds small PVR files in memory, decodes them through Image and compares the pixels, or the
 * reason for a refusal, with a table. The pvr2 and pvr3 helpers supply the two header versions and
 * ccz wraps a finished file, so one row can be tried plain and packed. Refusals must leave the
 * Image empty and name what was wrong. The last test goes through the disk and the shared
 * TextureCache, to show that a packed page loads by its path and takes new pixels on a reload.
 */
#include "engine/render/PvrDecoder.h"

#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "tests/support/PvrFiles.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace engine {
namespace {

using test::ccz;
using test::pvr2;
using test::pvr3;

// Takes ints so that values above 127 can be listed without a narrowing error. Appending one char
// at a time keeps zero bytes, which a string made from a plain literal would end at: bytes({50,
// 25, 0, 128}) is four bytes long.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Passes the size along with the pointer because the files hold zero bytes. The reason comes back
// through the last parameter, so callers can print it when a load goes wrong.
bool load(const std::string& file, Image& image, std::string& reason) {
    return image.initWithImageData(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), reason);
}

// Each format the packers write, in both headers, plain and in a ".ccz": one pixel and what it reads as.
TEST(PvrDecoderTest, ReadsTheUncompressedFormatsInBothHeaders) {
    // Narrow channels are stretched to 0..255. The bytes 0x34, 0x12 are the word 0x1234, whose
    // nibbles 1, 2, 3, 4 times 17 give 17, 34, 51, 68. The bytes 0x21, 0xF8 are 0xF821: red 31,
    // green 0, blue 16, alpha 1, and blue becomes 16 * 255 / 31, about 132. The premultiplied row
    // is divided by its alpha: 50 * 255 / 128 is about 100 and 25 gives about 50.
    const struct {
        const char* what;
        std::string file;
        // Straight alpha in RGBA order, whatever order the file has. A format without alpha reads
        // as 255, an alpha-only one has black colour, and a luminance value fills red, green and
        // blue alike.
        Color4B expected;
    } cases[] = {
        {"v3 RGBA8888", pvr3("rgba", "\x08\x08\x08\x08", 1, 1, bytes({10, 20, 30, 40})), {10, 20, 30, 40}},
        {"v3 BGRA8888", pvr3("bgra", "\x08\x08\x08\x08", 1, 1, bytes({30, 20, 10, 40})), {10, 20, 30, 40}},
        // 16-bit words are little-endian with the first channel in the highest bits.
        {"v3 RGBA4444", pvr3("rgba", "\x04\x04\x04\x04", 1, 1, bytes({0x34, 0x12})), {17, 34, 51, 68}},
        {"v3 RGBA5551", pvr3("rgba", "\x05\x05\x05\x01", 1, 1, bytes({0x21, 0xF8})), {255, 0, 132, 255}},
        {"v3 RGB565", pvr3("rgb", "\x05\x06\x05", 1, 1, bytes({0xFF, 0x07})), {0, 255, 255, 255}},
        {"v3 RGB888", pvr3("rgb", "\x08\x08\x08", 1, 1, bytes({1, 2, 3})), {1, 2, 3, 255}},
        {"v3 A8", pvr3("a", "\x08", 1, 1, bytes({99})), {0, 0, 0, 99}},
        {"v3 L8", pvr3("l", "\x08", 1, 1, bytes({77})), {77, 77, 77, 255}},
        {"v3 LA88", pvr3("la", "\x08\x08", 1, 1, bytes({77, 99})), {77, 77, 77, 99}},
        {"v3 premultiplied",
         pvr3("rgba", "\x08\x08\x08\x08", 1, 1, bytes({50, 25, 0, 128}), 0x02),
         {100, 50, 0, 128}},
        {"v2 RGBA4444", pvr2(0x10, 1, 1, bytes({0x34, 0x12})), {17, 34, 51, 68}},
        {"v2 RGBA5551", pvr2(0x11, 1, 1, bytes({0x21, 0xF8})), {255, 0, 132, 255}},
        {"v2 RGBA8888", pvr2(0x12, 1, 1, bytes({10, 20, 30, 40})), {10, 20, 30, 40}},
        {"v2 RGB565", pvr2(0x13, 1, 1, bytes({0xFF, 0x07})), {0, 255, 255, 255}},
        {"v2 RGB888", pvr2(0x15, 1, 1, bytes({1, 2, 3})), {1, 2, 3, 255}},
        {"v2 I8", pvr2(0x16, 1, 1, bytes({77})), {77, 77, 77, 255}},
        {"v2 AI88", pvr2(0x17, 1, 1, bytes({77, 99})), {77, 77, 77, 99}},
        {"v2 BGRA8888", pvr2(0x1A, 1, 1, bytes({30, 20, 10, 40})), {10, 20, 30, 40}},
        {"v2 A8", pvr2(0x1B, 1, 1, bytes({99})), {0, 0, 0, 99}},
    };
    for (const auto& c : cases) {
        // The wrapper must not change the result, so the same expected pixel serves for both runs.
        for (const bool wrapped : {false, true}) {
            const std::string what = std::string(c.what) + (wrapped ? " in .ccz" : "");
            Image image;
            std::string reason;
            // Stops the test on a failed load, since the size and pixel checks below need a
            // decoded image.
            ASSERT_TRUE(load(wrapped ? ccz(c.file) : c.file, image, reason)) << what << ": " << reason;
            EXPECT_EQ(image.getWidth(), 1) << what;
            EXPECT_EQ(image.getPixel(0, 0), c.expected) << what;
        }
    }
}

// Red counts 1 to 6 in file order, so a flipped picture, swapped columns or a wrong row length
// would each show up as a wrong number.
TEST(PvrDecoderTest, RowsRunFromTheTopAndOnlyTheTopLevelIsRead) {
    // 3 x 2, then a second mipmap level's worth of other bytes that must not show.
    const std::string pixels = bytes({1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255,  // top row
                                      4, 0, 0, 255, 5, 0, 0, 255, 6, 0, 0, 255}) // bottom row
                               + std::string(8, '\x7F');
    for (const std::string& file :
         {pvr3("rgba", "\x08\x08\x08\x08", 3, 2, pixels), pvr2(0x12, 3, 2, pixels)}) {
        Image image;
        std::string reason;
        ASSERT_TRUE(load(file, image, reason)) << reason;
        ASSERT_EQ(image.getWidth(), 3);
        ASSERT_EQ(image.getHeight(), 2);
        // Index 4, for instance, is column 1 of row 1 and must have red 5.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(image.getPixel(i % 3, i / 3).r, i + 1) << i;
    }
}

TEST(PvrDecoderTest, RefusesWhatItCannotDecodeAndSaysWhat) {
    const std::string rgba = "\x08\x08\x08\x08";
    // A good file of 2 x 2 pixels at four bytes each, 16 in all. The damaged variants below start
    // from it, so each differs from a loadable file in one respect.
    const std::string page = pvr3("rgba", rgba, 2, 2, std::string(16, '\x01'));
    std::string badLength = ccz(page);
    // Makes the length stated in the wrapper's header disagree with what the data unpacks to.
    badLength[15] = static_cast<char>(badLength[15] + 1);
    std::string damaged = ccz(page);
    // A zlib stream ends in a four-byte checksum, so the third byte from the end belongs to it:
    // the data may still unpack, but the check must fail.
    damaged[damaged.size() - 3] ^= 0x55;
    std::string encrypted = ccz(page);
    // The fourth byte of the signature tells an encrypted file from a plain one. It has to be
    // refused under that name, not as a damaged file.
    encrypted[3] = 'p';
    // Rows with an empty channel string pass a format number last instead, such as 3 for PVRTC
    // 4bpp RGBA. The float row has four channels of 0x20 = 32 bits, hence "rgba32323232". The row
    // cut off in its pixels has 15 of the 16 bytes it needs, and 40 bytes end inside the 52-byte
    // version 3 header. The last row shows that the reason for the inner file comes through the
    // wrapper.
    const struct {
        const char* what;
        std::string file;
        const char* reason;
    } cases[] = {
        {"v3 PVRTC", pvr3("", "", 4, 4, std::string(8, '\0'), 0, 3), "PVRTC 4bpp RGBA"},
        {"v3 PVRTC 2bpp", pvr3("", "", 4, 4, std::string(8, '\0'), 0, 0), "PVRTC 2bpp RGB"},
        {"v3 ETC1", pvr3("", "", 4, 4, std::string(8, '\0'), 0, 6), "ETC1"},
        {"v3 ETC2", pvr3("", "", 4, 4, std::string(8, '\0'), 0, 23), "ETC2 RGBA"},
        {"v2 PVRTC", pvr2(0x19, 4, 4, std::string(8, '\0')), "PVRTC 4bpp RGBA"},
        {"v2 ETC1", pvr2(0x36, 4, 4, std::string(8, '\0')), "ETC1"},
        {"v2 RGB555", pvr2(0x14, 1, 1, std::string(2, '\0')), "legacy pixel format 0x14"},
        {"v3 floats", pvr3("rgba", std::string(4, '\x20'), 1, 1, std::string(16, '\0')), "rgba32323232"},
        {"v3 cut off", pvr3("rgba", rgba, 2, 2, std::string(15, '\x01')), "cut off inside its pixels"},
        {"v3 header cut off", page.substr(0, 40), "cut off inside its header"},
        {"v3 huge", pvr3("rgba", rgba, 20000, 1, std::string(16, '\x01')), "20000 x 1"},
        {"ccz length", badLength, "damaged .ccz"},
        {"ccz damaged", damaged, "damaged .ccz"},
        {"ccz bzip2", ccz(page, 1), "method 1, not zlib"},
        {"ccz encrypted", encrypted, "encrypted .ccz"},
        {"ccz cut off", ccz(page).substr(0, 10), "cut off inside its header"},
        {"ccz of PVRTC", ccz(pvr3("", "", 4, 4, std::string(8, '\0'), 0, 3)), "PVRTC 4bpp RGBA"},
    };
    for (const auto& c : cases) {
        Image image;
        std::string reason;
        EXPECT_FALSE(load(c.file, image, reason)) << c.what;
        EXPECT_TRUE(image.isEmpty()) << c.what;
        // Looks for a fragment, so the message may say more around it without breaking the test.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(PvrDecoderTest, TheTextureCacheLoadsAndReloadsACczPage) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pvr-decoder-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "page.pvr.ccz").string();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the cache reads it. A second call replaces the earlier contents.
    auto write = [&](int red) {
        std::ofstream(path, std::ios::binary)
            << ccz(pvr3("rgba", "\x08\x08\x08\x08", 1, 1, bytes({red, 0, 0, 255})));
    };
    write(200);
    TextureCache& cache = TextureCache::getInstance();
    Texture* texture = cache.addImage(path);
    ASSERT_NE(texture, nullptr);
    // Has to come before the second write: pixels first read after it would already show red 30.
    EXPECT_EQ(texture->getImage().getPixel(0, 0), Color4B(200, 0, 0, 255));
    write(30);
    // One texture reloaded. The count holds only if no other test left a file-backed texture in
    // the cache.
    EXPECT_EQ(cache.reloadAllTextures(), 1);
    EXPECT_EQ(texture->getImage().getPixel(0, 0), Color4B(30, 0, 0, 255));
    // The cache outlives the test, so an entry left behind would be counted by later ones.
    cache.removeAllTextures();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace engine
