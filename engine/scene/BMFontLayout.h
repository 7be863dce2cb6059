#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/TextAlignment.h"
#include "engine/scene/BMFontConfiguration.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Where each glyph of a bitmap-font text goes: the layout maths of LabelBMFont, kept apart from the node
// so that it can be tested and measured on its own.
//
// Lines are lineHeight apart; "\n" starts a new line (a literal backslash-n is the caller's to replace).
// With a positive line width a line breaks at the last place the line breaker (LineBreaker: the Unicode
// rules, strict for Chinese and Japanese) allows before the text would cross it; without
// breakWithoutSpaces only at spaces. The spaces at a break are dropped; a run with no allowed break that
// is longer than the line is cut where it reaches the edge. Characters the font lacks are skipped. The
// laid-out size is the widest line by the number of lines times lineHeight; each line is aligned within that
// width. Empty text lays out to size (0, 0).
class BMFontLayout {
public:
    struct Options {
        float lineWidth = 0.0f; // 0 or less: no wrapping
        TextAlignment alignment = TextAlignment::Left;
        bool breakWithoutSpaces = false;
    };
    struct Glyph {
        // The quad in label space: origin at the label's lower-left corner, y up, design points.
        Rect quad;
        // The picture in its page (top-left origin, y down, pixels).
        Rect textureRect;
        int page = 0;
    };

    static BMFontLayout layout(const BMFontConfiguration& font, std::string_view utf8Text,
                               const Options& options);
    // Lays the text out again in place: the buffers keep their capacity, so a label whose text changes
    // to one no longer than before allocates nothing.
    void relayout(const BMFontConfiguration& font, std::string_view utf8Text, const Options& options);
    void clear();

    const std::vector<Glyph>& getGlyphs() const { return glyphs_; }
    Size getSize() const { return size_; }
    int getLineCount() const { return lineCount_; }

    // Lines of text, each kept with its capacity when fewer are in use.
    struct Lines {
        std::vector<std::u32string> items;
        std::size_t count = 0;
        void add(std::u32string_view line);
    };

private:
    std::vector<Glyph> glyphs_;
    Size size_;
    int lineCount_ = 0;
    std::u32string text_;
    Lines lines_;
    std::vector<float> widths_;
};

} // namespace engine
