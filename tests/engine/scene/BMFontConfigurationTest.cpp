/*
 * Checks the parser for text .fnt files: metrics, page paths, glyph lookup by code point and
 * kerning by pair. Good input comes from the small test font, a tool-made font in the shared
 * fixtures and an inline literal. Broken input must give a null font and a log line that carries
 * the name passed to parse.
 */
#include "engine/scene/BMFontConfiguration.h"

#include "TestFiles.h"
#include "engine/base/Log.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace engine {
namespace {

using test::readFile;

// Reads the font from the test directory but passes a relative name, so that page paths do not
// depend on where the tests lie.
std::shared_ptr<const BMFontConfiguration> smallFont() {
    return BMFontConfiguration::parse(readFile(SKYLARKEN_TEST_DIR "/fonts/small.fnt"), "fonts/small.fnt");
}

TEST(BMFontConfigurationTest, ReadsMetricsPagesGlyphsAndKerning) {
    const auto font = smallFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getLineHeight(), 10);
    EXPECT_EQ(font->getBase(), 8);
    ASSERT_EQ(font->getPagePaths().size(), 2u);
    // The path starts with the directory of the name given to parse; with the bare name f.fnt
    // further down it is the file name alone.
    EXPECT_EQ(font->getPagePaths()[1], "fonts/small_1.png");
    const BMFontGlyph* w = font->getGlyph(U'W');
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rect, Rect(12, 0, 10, 8));
    EXPECT_EQ(w->xOffset, 1);
    EXPECT_EQ(w->page, 1);
    EXPECT_TRUE(font->getGlyph(U'\u65E5'));
    EXPECT_FALSE(font->getGlyph(U'z'));
    // Kerning belongs to an ordered pair: a then b gives -1, the reverse gives 0.
    EXPECT_EQ(font->getKerning(U'a', U'b'), -1);
    EXPECT_EQ(font->getKerning(U'b', U'a'), 0);
}

TEST(BMFontConfigurationTest, RealToolOutput) {
    const std::string path = SKYLARKEN_SHARED_FIXTURES "/thirdparty/font/scorefont.fnt";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "shared fixtures absent: " << path;
    const auto font = BMFontConfiguration::parse(readFile(path), "font/scorefont.fnt");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getLineHeight(), 43);
    EXPECT_EQ(font->getBase(), 33);
    EXPECT_EQ(font->getGlyphCount(), 11u);
    ASSERT_TRUE(font->getGlyph(U'0'));
    EXPECT_EQ(font->getGlyph(U'0')->xAdvance, 22);
    EXPECT_EQ(font->getGlyph(U'9')->yOffset, 0); // written "-0"
    EXPECT_EQ(font->getGlyph(U'6')->yOffset, -1);
    EXPECT_EQ(font->getPagePaths().at(0), "font/scorefont.png");
}

TEST(BMFontConfigurationTest, UnusableFilesAreRejectedWithALogLineNamingThem) {
    const std::string good = readFile(SKYLARKEN_TEST_DIR "/fonts/small.fnt");
    // A usable font needs a positive line height, a page and a glyph, and the rows fail on one or
    // more of these. The binary row states its length, 11, because it holds zero bytes at which a
    // plain const char* would end. The truncated row keeps only what comes before the good font's
    // first page line.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
        {"no common", "page id=0 file=\"a.png\"\nchar id=65 width=1 height=1 xadvance=1\n"},
        {"zero line height", "common lineHeight=0 base=0\npage id=0 file=\"a.png\"\nchar id=65 xadvance=1\n"},
        {"no page", "common lineHeight=10\nchar id=65 width=1 height=1 xadvance=1\n"},
        {"huge page id", "common lineHeight=10\npage id=99999999 file=\"a.png\"\nchar id=65 xadvance=1\n"},
        {"no glyph", "common lineHeight=10\npage id=0 file=\"a.png\"\nchar id=-5 width=1\n"},
        {"truncated", good.substr(0, good.find("page id=0"))},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
        const auto font = BMFontConfiguration::parse(c.text, "bad/broken.fnt");
        Log::setSink(previous);
        EXPECT_FALSE(font) << c.name;
        // Stops here if nothing was logged, since back() on an empty vector is undefined.
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_NE(lines.back().find("bad/broken.fnt"), std::string::npos) << c.name;
    }
}

// The literal starts with a UTF-8 byte order mark and ends its lines with CRLF; neither may leak
// into a key or value.
TEST(BMFontConfigurationTest, AcceptsCrlfBomAndQuotedValuesWithSpaces) {
    const auto font = BMFontConfiguration::parse(
        "\xEF\xBB\xBFinfo face=\"Two Words\" size=3\r\ncommon lineHeight=7 base=5 pages=1\r\n"
        "page id=0 file=\"my page.png\"\r\nchar id=65 x=1 y=2 width=3 height=4 xoffset=0 yoffset=0 "
        "xadvance=4\r\n",
        "f.fnt");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getLineHeight(), 7);
    EXPECT_EQ(font->getPagePaths().at(0), "my page.png");
    EXPECT_EQ(font->getGlyph(U'A')->xAdvance, 4);
}

} // namespace
} // namespace engine
