#pragma once

#include "engine/render/TextRasterizer.h"

#include <string>

namespace engine {

// System-font text through the browser's 2D canvas. The request's font name comes first, then faces that
// cover Latin and CJK between them (DejaVu Sans, Droid Sans Fallback), then the browser's sans-serif, so
// names in any language draw wherever the page runs. The picture has the desktop's metrics: lines as
// tall as the tallest face's ascent plus the deepest descent, as wide as their advances, no padding.
// Sizes are rounded to whole points. Main thread (the canvas is the page's).
class WebTextRasterizer final : public TextRasterizer {
public:
    Bitmap rasterize(const Request& request) override;

    // The CSS font families for a font name: that name (a file's name without its folder and extension),
    // then the defaults; characters that could end a CSS string are left out.
    static std::string fontFamilies(const std::string& fontName);
};

} // namespace engine
