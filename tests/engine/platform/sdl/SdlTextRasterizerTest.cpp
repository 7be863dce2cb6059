/*
 * Draws short strings with the real system fonts and compares the resulting bitmaps with each
 * other, because exact pixels depend on the fonts. The fixture skips a test when a default font
 * file is absent. One test calls the rasterizer directly; the other installs it as the shared
 * TextRasterizer and reads the size that a LabelTTF takes from it.
 */
#include "engine/platform/sdl/SdlTextRasterizer.h"

#include "../../EngineTest.h"
#include "engine/scene/LabelTTF.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace engine {
namespace {

// Starts at byte 3 and steps by 4 to read only the alpha of each RGBA pixel. Alpha 128 itself does
// not count, so faint glyph edges are left out.
int inkedPixels(const TextRasterizer::Bitmap& b) {
    int count = 0;
    for (std::size_t i = 3; i < b.rgba.size(); i += 4)
        count += b.rgba[i] > 128 ? 1 : 0;
    return count;
}

class SdlTextRasterizerTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        for (const auto& path : SdlTextRasterizer::defaultFontPaths()) {
            if (!std::filesystem::exists(path)) GTEST_SKIP() << "system font absent: " << path;
        }
        EngineTest::SetUp();
    }
};

TEST_F(SdlTextRasterizerTest, LatinAndCjkBothDraw) {
    SdlTextRasterizer rasterizer;
    // The Latin face alone has no CJK glyphs: without the fallback these would be empty boxes.
    SdlTextRasterizer latinOnly({SdlTextRasterizer::defaultFontPaths().front()});
    const std::string cjk = "\xE5\x90\x8D\xE5\xAD\x97"; // two CJK characters
    const auto paired = rasterizer.rasterize({cjk, "Arial", 40.0f});
    const auto boxes = latinOnly.rasterize({cjk, "Arial", 40.0f});
    // A missing-glyph box has ink too, so merely more ink would prove little; twice as much does.
    EXPECT_GT(inkedPixels(paired), 2 * inkedPixels(boxes));

    const auto mixed = rasterizer.rasterize({"Ab " + cjk, "Arial", 40.0f});
    const auto latin = rasterizer.rasterize({"Ab", "Arial", 40.0f});
    EXPECT_GT(mixed.width, latin.width);
    EXPECT_EQ(mixed.height, latin.height);
    EXPECT_GT(inkedPixels(latin), 0);

    const auto twoLines = rasterizer.rasterize({"Ab\nAb", "Arial", 40.0f});
    EXPECT_EQ(twoLines.height, 2 * latin.height);
    EXPECT_EQ(rasterizer.rasterize({"", "Arial", 40.0f}).width, 0);
}

TEST_F(SdlTextRasterizerTest, LabelTakesTheRenderedSize) {
    // The instance is shared, so the previous one is kept and put back at the end for later tests.
    auto previous = TextRasterizer::setInstance(std::make_unique<SdlTextRasterizer>());
    LabelTTF* label = LabelTTF::create("Player", "Arial", 42.75f);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 100.0f);
    EXPECT_GT(size.height, 40.0f);
    EXPECT_LT(size.height, 70.0f);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    TextRasterizer::setInstance(std::move(previous));
}

} // namespace
} // namespace engine
