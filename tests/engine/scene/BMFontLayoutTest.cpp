/*
 * Checks where the layout puts glyphs and how it breaks, measures and aligns lines, using a small
 * test font whose advances are simple enough to add up by hand. The tests go through lay, which
 * lays a text out afresh with the shared font; one test also reuses a single layout and holds it
 * against fresh ones. Coordinates grow upwards from the bottom of the text, so the first line has
 * the highest y. Lines are 10 high.
 */
#include "engine/scene/BMFontLayout.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

std::shared_ptr<const BMFontConfiguration> smallFont() {
    // Parsed on the first call only; later calls hand out the same configuration, which is const
    // and so can be shared between tests.
    static const auto font =
        BMFontConfiguration::parse(test::readFile(SKYLARKEN_TEST_DIR "/fonts/small.fnt"), "fonts/small.fnt");
    return font;
}

BMFontLayout lay(std::string_view text, BMFontLayout::Options options = {}) {
    return BMFontLayout::layout(*smallFont(), text, options);
}

TEST(BMFontLayoutTest, PlacesGlyphsWithOffsetsAndKerning) {
    const BMFontLayout layout = lay("ab");
    EXPECT_EQ(layout.getLineCount(), 1);
    // a advances 6, kerning a-b -1, b advances 6.
    EXPECT_EQ(layout.getSize(), Size(11, 10));
    ASSERT_EQ(layout.getGlyphs().size(), 2u);
    // a: yoffset 2 below the line top (10), 6 high.
    EXPECT_EQ(layout.getGlyphs()[0].quad, Rect(0, 2, 5, 6));
    // b starts at 6 - 1 = 5, the advance of a less the kerning. It is 8 high from y 2, so it
    // reaches the line top at 10, and both glyphs stand on the same bottom edge.
    EXPECT_EQ(layout.getGlyphs()[1].quad, Rect(5, 2, 5, 8));
    EXPECT_EQ(layout.getGlyphs()[1].textureRect, Rect(6, 0, 5, 8));
}

// One layout laid out again and again, as a label does when its text changes: each time it is what a
// fresh layout of that text is, whatever the text before it left in its buffers.
TEST(BMFontLayoutTest, LaidOutAgainMatchesAFreshLayout) {
    // A width of 20 forces breaks and centring shifts the lines, so these steps leave different
    // state behind than the unwrapped ones between them.
    const BMFontLayout::Options wrapped{20, TextAlignment::Center, false};
    const struct {
        const char* text;
        BMFontLayout::Options options;
    } steps[] = {
        {"aa aa aa", wrapped}, {"ab", {}}, {"", {}}, {"W\na", {}}, {"aaaaaa a", wrapped}, {"b", wrapped},
    };
    BMFontLayout kept;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        kept.relayout(*smallFont(), step.text, step.options);
        const BMFontLayout fresh = lay(step.text, step.options);
        EXPECT_EQ(kept.getSize(), fresh.getSize());
        EXPECT_EQ(kept.getLineCount(), fresh.getLineCount());
        // The loop below reads both lists with one index, so unequal counts must stop the test
        // here.
        ASSERT_EQ(kept.getGlyphs().size(), fresh.getGlyphs().size());
        for (std::size_t i = 0; i < fresh.getGlyphs().size(); ++i) {
            EXPECT_EQ(kept.getGlyphs()[i].quad, fresh.getGlyphs()[i].quad);
            EXPECT_EQ(kept.getGlyphs()[i].textureRect, fresh.getGlyphs()[i].textureRect);
        }
    }
}

TEST(BMFontLayoutTest, WidthCoversGlyphsDrawnPastTheirAdvance) {
    // W starts 1 in and is 10 wide but advances only 8.
    EXPECT_EQ(lay("W").getSize().width, 11.0f);
    // Here the advances win: 8 + 6 = 14, beyond the 11 where W's drawing ends.
    EXPECT_EQ(lay("Wa").getSize().width, 14.0f);
    // W lies on the second page of the font, so each glyph has to carry its own page index.
    EXPECT_EQ(lay("W").getGlyphs().at(0).page, 1);
}

TEST(BMFontLayoutTest, LinesAndWrapping) {
    using Options = BMFontLayout::Options;
    // The widths follow from the advances: a is 6, a space 3, the CJK character 10. "aa aa" is 12
    // + 3 + 12 = 27 and just fits 27. "aaaaaa a" at 20 takes three a's a line, giving aaa, aaa, a,
    // with 18 as the widest. "aa aaaa" would be 39, over 30, so it breaks at the space and the
    // second line's 24 is the width.
    const struct {
        const char* name;
        const char* text;
        Options options;
        int lines;
        float width;
    } cases[] = {
        {"empty text", "", {}, 0, 0},
        {"newline", "aa\na", {}, 2, 12},
        {"trailing newline", "a\n", {}, 2, 6},
        {"no wrap without a width", "aa aa aa", {}, 1, 42},
        {"words fit", "aa aa", {27, TextAlignment::Left, false}, 1, 27},
        {"wrap at spaces", "aa aa aa", {30, TextAlignment::Left, false}, 2, 27},
        {"spaces at a break are dropped", "aa    aa", {20, TextAlignment::Left, false}, 2, 12},
        {"a word longer than the line is cut at the edge",
         "aaaaaa a",
         {20, TextAlignment::Left, false},
         3,
         18},
        {"a word without spaces is cut at the edge", "aaaaaa", {20, TextAlignment::Left, true}, 2, 18},
        {"text with spaces wraps at them in either mode", "aa aaaa", {30, TextAlignment::Left, true}, 2, 24},
        {"cjk between any two characters",
         "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5",
         {25, TextAlignment::Left, true},
         2,
         20},
        {"missing glyphs are skipped", "a?a", {}, 1, 12},
    };
    for (const auto& c : cases) {
        const BMFontLayout layout = lay(c.text, c.options);
        EXPECT_EQ(layout.getLineCount(), c.lines) << c.name;
        // Height is the line count times 10, so the empty text, with no lines, has size 0 by 0.
        EXPECT_EQ(layout.getSize(), Size(c.width, 10.0f * static_cast<float>(c.lines))) << c.name;
    }
}

TEST(BMFontLayoutTest, ClosingPunctuationNeverStartsALine) {
    // 日日。 at 25: the full stop may not start the second line, so the second 日 goes down with it.
    const BMFontLayout layout = lay("\xE6\x97\xA5\xE6\x97\xA5\xE3\x80\x82", {25, TextAlignment::Left, true});
    // Two characters take 20 of the 25, so without the punctuation rule the break would fall right
    // before the full stop.
    ASSERT_EQ(layout.getLineCount(), 2);
    ASSERT_EQ(layout.getGlyphs().size(), 3u);
    EXPECT_GE(layout.getGlyphs()[0].quad.origin.y, 10.0f) << "first line";
    EXPECT_LT(layout.getGlyphs()[1].quad.origin.y, 10.0f) << "second line";
    EXPECT_LT(layout.getGlyphs()[2].quad.origin.y, 10.0f) << "second line";
}

TEST(BMFontLayoutTest, AlignsEachLineWithinTheWidest) {
    const struct {
        TextAlignment alignment;
        // The lines are 12 and 6 wide, which leaves 6 to spare: none of it goes to the left, half
        // when centred, all of it when aligned right.
        float secondLineX;
    } cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, 3}, {TextAlignment::Right, 6}};
    for (const auto& c : cases) {
        // Width 0 means no wrapping, so the widest line sets the space in which the others are
        // aligned.
        const BMFontLayout layout = lay("aa\na", {0, c.alignment, false});
        ASSERT_EQ(layout.getGlyphs().size(), 3u);
        EXPECT_EQ(layout.getGlyphs()[0].quad.origin, Point(0, 12)); // first line top at 20
        // Index 2 is the a of the second line, as the newline makes no glyph. Its line top is 10,
        // so its bottom is 10 - 2 - 6 = 2.
        EXPECT_EQ(layout.getGlyphs()[2].quad.origin, Point(c.secondLineX, 2));
    }
}

} // namespace
} // namespace engine
