/*
 * Turns UTF-8 text into positioned glyph quads in two passes. The first splits the decoded text at
 * newlines, wraps the pieces when a width is set and measures the resulting lines. The second
 * places the glyphs, because alignment needs the widest line and the upward y axis needs the total
 * height. Both passes advance the pen through the same accumulator, so measured and placed
 * positions agree.
 */
#include "engine/scene/BMFontLayout.h"

#include "engine/base/Utf8.h"
#include "engine/scene/LineBreaker.h"

#include <algorithm>

namespace engine {

namespace {

// Pen state along one line; width covers both the pen and the right edge of the widest-reaching picture,
// because real fonts draw some glyphs past their advance.
struct LineMeasure {
    const BMFontConfiguration* font = nullptr;
    float pen = 0.0f;
    float right = 0.0f;
    const BMFontGlyph* previousGlyph = nullptr;
    char32_t previous = 0;

    void add(char32_t c) {
        // A character without a glyph leaves the state untouched, so the glyphs on either side of
        // it are kerned as neighbours.
        const BMFontGlyph* glyph = font->getGlyph(c);
        if (!glyph) return;
        if (previousGlyph) pen += static_cast<float>(font->getKerning(previous, c));
        // With the pen at 20, kerning -1, offset 1, width 12 and advance 10, the picture ends at
        // 32 while the pen moves to 29, so the line is 32 wide.
        right = std::max(right, pen + static_cast<float>(glyph->xOffset) + glyph->rect.size.width);
        pen += static_cast<float>(glyph->xAdvance);
        previousGlyph = glyph;
        previous = c;
    }
    float width() const { return std::max(pen, right); }
};

float measure(const BMFontConfiguration& font, std::u32string_view line) {
    LineMeasure m{&font};
    for (char32_t c : line)
        m.add(c);
    return m.width();
}

// Wrapping through the one line breaker, measured in this font.
void wrap(const BMFontConfiguration& font, std::u32string_view line, float width, bool betweenCharacters,
          BMFontLayout::Lines& out) {
    LineBreaker::wrap(
        line, width, !betweenCharacters, [&font](std::u32string_view part) { return measure(font, part); },
        [&out](std::u32string_view part) { out.add(part); });
}

} // namespace

namespace {
// Room for a short text from the start, so that a counter growing by a digit does not reallocate.
constexpr std::size_t kShortText = 16;
} // namespace

void BMFontLayout::Lines::add(std::u32string_view line) {
    // Grows only when every kept string is in use; otherwise the next one is overwritten within
    // its capacity.
    if (count == items.size()) items.emplace_back().reserve(kShortText);
    items[count++].assign(line);
}

BMFontLayout BMFontLayout::layout(const BMFontConfiguration& font, std::string_view utf8Text,
                                  const Options& options) {
    BMFontLayout result;
    result.relayout(font, utf8Text, options);
    return result;
}

void BMFontLayout::clear() {
    glyphs_.clear();
    size_ = Size();
    lineCount_ = 0;
    // The strings stay in items with their old text, so readers must stop at count, not at
    // items.size().
    lines_.count = 0;
}

void BMFontLayout::relayout(const BMFontConfiguration& font, std::string_view utf8Text,
                            const Options& options) {
    clear();
    if (utf8Text.empty()) return;
    if (glyphs_.capacity() < kShortText) glyphs_.reserve(kShortText);
    if (text_.capacity() < kShortText) text_.reserve(kShortText);

    Utf8::decodeInto(utf8Text, text_);
    std::size_t start = 0;
    // Runs once more after a final newline: unwrapped, "a\n" gives two lines, the second empty.
    while (true) {
        const std::size_t newline = text_.find(U'\n', start);
        const std::u32string_view line = std::u32string_view(text_).substr(
            start, newline == std::u32string::npos ? std::u32string::npos : newline - start);
        if (options.lineWidth <= 0.0f) {
            lines_.add(line);
        } else {
            wrap(font, line, options.lineWidth, options.breakWithoutSpaces, lines_);
        }
        if (newline == std::u32string::npos) break;
        start = newline + 1;
    }

    const std::size_t lineCount = lines_.count;
    widths_.clear();
    float widest = 0.0f;
    for (std::size_t i = 0; i < lineCount; ++i) {
        widths_.push_back(measure(font, lines_.items[i]));
        widest = std::max(widest, widths_.back());
    }
    const float lineHeight = static_cast<float>(font.getLineHeight());
    lineCount_ = static_cast<int>(lineCount);
    size_ = Size(widest, lineHeight * static_cast<float>(lineCount));

    // The share of the spare width put to a line's left: a 60 wide line in a 100 wide text shifts
    // by 0, 20 or 40.
    const float alignFactor = options.alignment == TextAlignment::Left     ? 0.0f
                              : options.alignment == TextAlignment::Center ? 0.5f
                                                                           : 1.0f;
    for (std::size_t i = 0; i < lineCount; ++i) {
        const float top = size_.height - lineHeight * static_cast<float>(i);
        const float shift = (widest - widths_[i]) * alignFactor;
        LineMeasure m{&font};
        for (char32_t c : lines_.items[i]) {
            const BMFontGlyph* glyph = font.getGlyph(c);
            if (!glyph) continue;
            // Worked out here as well because add() applies the kerning only when it moves the
            // pen, and x is needed before that.
            const float kerning = m.previousGlyph ? static_cast<float>(font.getKerning(m.previous, c)) : 0.0f;
            const float x = shift + m.pen + kerning + static_cast<float>(glyph->xOffset);
            // Turns the downward offset into a lower-left corner: top 60, offset 4 and height 10
            // give y 46.
            const float y = top - static_cast<float>(glyph->yOffset) - glyph->rect.size.height;
            // Before the size check, so that a glyph with no picture, such as a space, still
            // advances the pen.
            m.add(c);
            if (glyph->rect.size.width <= 0.0f || glyph->rect.size.height <= 0.0f) continue;
            glyphs_.push_back(
                {Rect(x, y, glyph->rect.size.width, glyph->rect.size.height), glyph->rect, glyph->page});
        }
    }
}

} // namespace engine
