#include "engine/scene/BMFontLayout.h"

#include "engine/base/Utf8.h"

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
        const BMFontGlyph* glyph = font->getGlyph(c);
        if (!glyph) return;
        if (previousGlyph) pen += static_cast<float>(font->getKerning(previous, c));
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

std::u32string_view trimSpaces(std::u32string_view s) {
    while (!s.empty() && s.front() == U' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == U' ')
        s.remove_suffix(1);
    return s;
}

void wrapByCharacter(const BMFontConfiguration& font, std::u32string_view line, float width,
                     std::vector<std::u32string>& out) {
    std::u32string current;
    LineMeasure m{&font};
    for (char32_t c : line) {
        LineMeasure next = m;
        next.add(c);
        if (next.width() > width && !current.empty()) {
            out.emplace_back(trimSpaces(current));
            current.clear();
            m = LineMeasure{&font};
            if (c == U' ') continue;
            next = m;
            next.add(c);
        }
        current.push_back(c);
        m = next;
    }
    out.emplace_back(trimSpaces(current));
}

void wrapByWord(const BMFontConfiguration& font, std::u32string_view line, float width,
                std::vector<std::u32string>& out) {
    std::u32string current;
    std::size_t pos = 0;
    while (pos < line.size()) {
        // One step takes the spaces before a word and the word itself.
        std::size_t end = pos;
        while (end < line.size() && line[end] == U' ')
            ++end;
        while (end < line.size() && line[end] != U' ')
            ++end;
        const std::u32string_view piece = line.substr(pos, end - pos);
        const std::u32string candidate = current + std::u32string(piece);
        if (!trimSpaces(current).empty() && measure(font, trimSpaces(candidate)) > width) {
            out.emplace_back(trimSpaces(current));
            current.assign(trimSpaces(piece));
        } else {
            current = candidate;
        }
        pos = end;
    }
    out.emplace_back(current.find_first_not_of(U' ') == std::u32string::npos ? std::u32string_view()
                                                                             : std::u32string_view(current));
}

} // namespace

BMFontLayout BMFontLayout::layout(const BMFontConfiguration& font, std::string_view utf8Text,
                                  const Options& options) {
    BMFontLayout result;
    if (utf8Text.empty()) return result;

    const std::u32string text = Utf8::decode(utf8Text);
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t newline = text.find(U'\n', start);
        const std::u32string_view line = std::u32string_view(text).substr(
            start, newline == std::u32string::npos ? std::u32string::npos : newline - start);
        if (options.lineWidth <= 0.0f) {
            lines.emplace_back(line);
        } else if (options.breakWithoutSpaces) {
            wrapByCharacter(font, line, options.lineWidth, lines);
        } else {
            wrapByWord(font, line, options.lineWidth, lines);
        }
        if (newline == std::u32string::npos) break;
        start = newline + 1;
    }

    std::vector<float> widths;
    widths.reserve(lines.size());
    float widest = 0.0f;
    for (const auto& line : lines) {
        widths.push_back(measure(font, line));
        widest = std::max(widest, widths.back());
    }
    const float lineHeight = static_cast<float>(font.getLineHeight());
    result.lineCount_ = static_cast<int>(lines.size());
    result.size_ = Size(widest, lineHeight * static_cast<float>(lines.size()));

    const float alignFactor = options.alignment == TextAlignment::Left     ? 0.0f
                              : options.alignment == TextAlignment::Center ? 0.5f
                                                                           : 1.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float top = result.size_.height - lineHeight * static_cast<float>(i);
        const float shift = (widest - widths[i]) * alignFactor;
        LineMeasure m{&font};
        for (char32_t c : lines[i]) {
            const BMFontGlyph* glyph = font.getGlyph(c);
            if (!glyph) continue;
            const float kerning = m.previousGlyph ? static_cast<float>(font.getKerning(m.previous, c)) : 0.0f;
            const float x = shift + m.pen + kerning + static_cast<float>(glyph->xOffset);
            const float y = top - static_cast<float>(glyph->yOffset) - glyph->rect.size.height;
            m.add(c);
            if (glyph->rect.size.width <= 0.0f || glyph->rect.size.height <= 0.0f) continue;
            result.glyphs_.push_back(
                {Rect(x, y, glyph->rect.size.width, glyph->rect.size.height), glyph->rect, glyph->page});
        }
    }
    return result;
}

} // namespace engine
