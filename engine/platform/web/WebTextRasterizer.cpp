#include "engine/platform/web/WebTextRasterizer.h"

#include "engine/base/Utf8.h"

#include <algorithm>
#include <cmath>
#include <emscripten.h>

namespace engine {

namespace {

// Lays the text out on the page's one text canvas and draws it there; answers its size in width and
// height (0 x 0 when nothing can be drawn). The picture stays on the canvas for copyText.
EM_JS(void, layOutText,
      (const char* text, const char* families, int size, double alignFactor, int* width, int* height), {
          const lines = UTF8ToString(text).split("\n");
          const familyList = UTF8ToString(families).split(", ");
          if (!Module.textCanvas) {
              Module.textCanvas = document.createElement("canvas");
              Module.textContext = Module.textCanvas.getContext("2d", {willReadFrequently : true});
          }
          const canvas = Module.textCanvas;
          const context = Module.textContext;
          HEAP32[width >> 2] = 0;
          HEAP32[height >> 2] = 0;
          if (!context) return;
          // The line box of every face in the list, as the desktop takes the tallest ascent and the
          // deepest descent of its faces; a face the browser lacks measures as its fallback.
          let ascent = 0;
          let descent = 0;
          for (const family of familyList) {
              context.font = size + "px " + family;
              const m = context.measureText("Mg");
              const boxed = m.fontBoundingBoxAscent != = undefined;
              ascent = Math.max(ascent, Math.ceil(boxed ? m.fontBoundingBoxAscent : size * 0.93));
              descent = Math.max(descent, Math.ceil(boxed ? m.fontBoundingBoxDescent : size * 0.24));
          }
          const font = size + "px " + familyList.join(", ");
          context.font = font;
          const widths = lines.map(line = > Math.ceil(context.measureText(line).width));
          const lineHeight = Math.max(1, ascent + descent);
          const w = Math.max(... widths);
          const h = lineHeight * lines.length;
          if (w <= 0 || h <= 0) return;
          // Resizing a canvas clears it and resets its state.
          canvas.width = w;
          canvas.height = h;
          context.font = font;
          context.fillStyle = "#fff";
          context.textBaseline = "alphabetic";
          lines.forEach((line, i) = > {
              context.fillText(line, Math.round((w - widths[i]) * alignFactor), i * lineHeight + ascent);
          });
          HEAP32[width >> 2] = w;
          HEAP32[height >> 2] = h;
      });

// Copies the text canvas's pixels (straight alpha, rows from the top) to out.
EM_JS(void, copyText, (std::uint8_t * out, int width, int height), {
    const pixels = Module.textContext.getImageData(0, 0, width, height).data;
    HEAPU8.set(pixels, out);
});

} // namespace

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
    layOutText(text.c_str(), fontFamilies(request.fontName).c_str(), size, alignFactor, &width, &height);
    if (width <= 0 || height <= 0) return bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    copyText(bitmap.rgba.data(), width, height);
    // The canvas keeps premultiplied pixels: faint edges come back a shade off white.
    for (std::size_t i = 0; i < bitmap.rgba.size(); i += 4)
        std::fill_n(bitmap.rgba.begin() + static_cast<std::ptrdiff_t>(i), 3, std::uint8_t{255});
    return bitmap;
}

} // namespace engine
