#include "engine/platform/web/WebTextRasterizer.h"

#include "engine/base/Utf8.h"

#include <algorithm>
#include <cmath>
#include <emscripten.h>

namespace engine {

// WebTextRasterizer.js: the text is laid out and drawn on the page's one text canvas, which answers its
// size (0 x 0 when nothing can be drawn) and keeps the picture for skylarken_text_copy.
extern "C" {
void skylarken_text_lay_out(const char* text, const char* families, int size, double alignFactor, int* width,
                            int* height);
void skylarken_text_copy(std::uint8_t* out, int width, int height);
}

std::string WebTextRasterizer::fontFamilies(const std::string& fontName) {
    std::string name = fontName.substr(fontName.find_last_of('/') + 1);
    for (const char* extension : {".ttf", ".otf", ".TTF", ".OTF"}) {
        const std::string suffix(extension);
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.resize(name.size() - suffix.size());
    }
    // Anything else could end the quoted name, and an invalid font leaves the canvas at 10px serif.
    std::erase_if(name, [](char c) { return c == '"' || c == '\\' || c == ',' || c == ';' || c < ' '; });
    std::string families = name.empty() ? "" : "\"" + name + "\", ";
    return families + "\"DejaVu Sans\", \"Droid Sans Fallback\", sans-serif";
}

TextRasterizer::Bitmap WebTextRasterizer::rasterize(const Request& request) {
    Bitmap bitmap;
    if (request.text.empty()) return bitmap;
    const int size = std::clamp(static_cast<int>(std::lround(request.fontSize)), 1, 512);
    const double alignFactor = request.alignment == TextAlignment::Left     ? 0.0
                               : request.alignment == TextAlignment::Center ? 0.5
                                                                            : 1.0;
    // Malformed bytes become U+FFFD here, as the desktop's decoder makes them.
    const std::string text = Utf8::encode(Utf8::decode(request.text));
    int width = 0;
    int height = 0;
    skylarken_text_lay_out(text.c_str(), fontFamilies(request.fontName).c_str(), size, alignFactor, &width,
                           &height);
    if (width <= 0 || height <= 0) return bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    skylarken_text_copy(bitmap.rgba.data(), width, height);
    // The canvas keeps premultiplied pixels: faint edges come back a shade off white.
    for (std::size_t i = 0; i < bitmap.rgba.size(); i += 4)
        std::fill_n(bitmap.rgba.begin() + static_cast<std::ptrdiff_t>(i), 3, std::uint8_t{255});
    return bitmap;
}

} // namespace engine
