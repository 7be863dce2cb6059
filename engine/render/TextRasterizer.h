#pragma once

#include "engine/base/TextAlignment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Turns text in a system font into a picture: the part of system-font labels that needs a font
// library. The platform installs one (SDL_ttf on the desktop); without one, labels draw nothing and
// measure (0, 0).
class TextRasterizer {
public:
    struct Request {
        std::string text; // UTF-8; "\n" breaks lines
        std::string fontName;
        float fontSize = 12.0f; // points; one point is one design point
        TextAlignment alignment = TextAlignment::Center;
    };
    // White text on transparent pixels, straight alpha, rows from the top down; the label tints it.
    struct Bitmap {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };

    virtual ~TextRasterizer() = default;
    // An empty bitmap for empty text or when rendering fails; text with glyphs no font has draws
    // whatever the font draws for a missing glyph.
    virtual Bitmap rasterize(const Request& request) = 0;

    // Replaces the process-wide rasterizer (null removes it); returns the previous one. Main thread.
    static std::unique_ptr<TextRasterizer> setInstance(std::unique_ptr<TextRasterizer> rasterizer);
    static TextRasterizer* getInstance();
};

} // namespace engine
