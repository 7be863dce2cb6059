#pragma once

#include "engine/base/Rect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// One glyph of a bitmap font, in the font's pixels (one pixel is one design point).
struct BMFontGlyph {
    // The glyph's picture in its page, origin at the page's top-left, y down.
    Rect rect;
    // From the pen position to the picture's left edge, and from the line's top down to its top edge.
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    int page = 0;
};

// A bitmap font read from the ".fnt" text format: lines of `tag key=value ...` (common, page, char,
// kerning; other tags are ignored). Real files carry quirks that are accepted: quoted values with spaces,
// "-0", attributes a reader does not know (`letter="6"`), CRLF line ends, a UTF-8 byte-order mark.
// Immutable once read; labels share it.
class BMFontConfiguration {
public:
    // Parses text; fontPath names the file in log lines and is the base of the pages' relative paths.
    // nullptr (with a log line naming fontPath) when the text is not a usable font: no `common` line, a
    // line height that is not positive, no page, or no glyph.
    static std::shared_ptr<const BMFontConfiguration> parse(std::string_view text,
                                                            const std::string& fontPath);

    // The font read through FileUtils, cached by path: later calls share one configuration. nullptr (and a
    // log line) when the file is missing or malformed; such a failure is not cached, so a later call
    // retries.
    static std::shared_ptr<const BMFontConfiguration> load(const std::string& fontPath);
    static void purgeCache();

    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    // Page picture paths by page id, resolved against the font file's folder; empty where a page id has
    // no file.
    const std::vector<std::string>& getPagePaths() const { return pages_; }
    const std::string& getFontPath() const { return fontPath_; }

    // nullptr when the font has no glyph for the code point.
    const BMFontGlyph* getGlyph(char32_t codePoint) const;
    // Extra advance between two consecutive glyphs (0 when the pair has no kerning entry).
    int getKerning(char32_t first, char32_t second) const;
    std::size_t getGlyphCount() const { return glyphs_.size(); }

private:
    BMFontConfiguration() = default;
    bool parseLines(std::string_view text);

    std::string fontPath_;
    int lineHeight_ = 0;
    int base_ = 0;
    int pageCount_ = 0;
    std::vector<std::string> pages_;
    std::unordered_map<char32_t, BMFontGlyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, int> kernings_;
};

} // namespace engine
