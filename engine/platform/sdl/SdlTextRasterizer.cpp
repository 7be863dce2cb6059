/*
 * Turns a text request into one RGBA bitmap, white with coverage in alpha. rasterize gathers the
 * usable faces, splits the text into lines and each line into runs that share a face, renders the
 * runs through SDL_ttf, then copies them into place. faceFor caches file bytes by path and font
 * caches opened fonts by face and size, so later requests reuse both. The opened fonts read
 * straight from the cached bytes, which must therefore stay in place until the fonts are closed.
 */
#include "engine/platform/sdl/SdlTextRasterizer.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/io/FileUtils.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// The length test comes first because the subtraction would wrap for a string shorter than the
// suffix. The match is case-sensitive.
bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Run {
    // Index into the faces gathered for the current request, not into fontData_.
    int face = 0;
    std::string text;
};

} // namespace

std::vector<std::string> SdlTextRasterizer::defaultFontPaths() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};
}

SdlTextRasterizer::SdlTextRasterizer(std::vector<std::string> fontPaths)
    : defaultPaths_(std::move(fontPaths)) {
    ready_ = TTF_Init() == 0;
    if (!ready_) ENGINE_LOG("SDL_ttf init failed: %s", TTF_GetError());
}

SdlTextRasterizer::~SdlTextRasterizer() {
    // Fonts are closed before TTF_Quit, which shuts down the library they belong to.
    for (auto& [key, font] : fonts_)
        TTF_CloseFont(font);
    if (ready_) TTF_Quit();
}

int SdlTextRasterizer::faceFor(const std::string& path) {
    if (const auto it = faceByPath_.find(path); it != faceByPath_.end()) return it->second;
    int face = -1;
    if (auto data = FileUtils::getInstance().getFileData(path); data && !data->empty()) {
        face = static_cast<int>(fontData_.size());
        fontData_.push_back(std::move(*data));
    } else {
        ENGINE_LOG("Font %s cannot be read", path.c_str());
    }
    // A failure is stored too, as -1, so an unreadable path is tried and logged once. Indices stay
    // valid because fontData_ only grows.
    faceByPath_[path] = face;
    return face;
}

_TTF_Font* SdlTextRasterizer::font(int face, int size) {
    const auto key = std::make_pair(face, size);
    if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& data = fontData_[static_cast<std::size_t>(face)];
    // SDL_RWFromConstMem does not copy the bytes. The 1 hands the stream to SDL_ttf, which closes
    // it with the font.
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1, size);
    if (!f) ENGINE_LOG("Font face %d at size %d cannot be opened: %s", face, size, TTF_GetError());
    // A null result is cached as well, so a size that fails to open is not tried again.
    fonts_[key] = f;
    return f;
}

TextRasterizer::Bitmap SdlTextRasterizer::rasterize(const Request& request) {
    Bitmap bitmap;
    if (!ready_ || request.text.empty()) return bitmap;
    // Rounds, then limits: 12.6 gives 13, 0.3 rounds to 0 and becomes 1.
    const int size = std::clamp(static_cast<int>(std::lround(request.fontSize)), 1, 512);

    std::vector<TTF_Font*> faces;
    std::vector<std::string> paths;
    if (endsWith(request.fontName, ".ttf") || endsWith(request.fontName, ".otf"))
        paths.push_back(request.fontName);
    paths.insert(paths.end(), defaultPaths_.begin(), defaultPaths_.end());
    for (const auto& path : paths) {
        const int face = faceFor(path);
        if (face < 0) continue;
        if (TTF_Font* f = font(face, size)) faces.push_back(f);
    }
    // With no usable face the bitmap stays empty.
    if (faces.empty()) return bitmap;

    int ascent = 0;
    int descent = 0;
    for (TTF_Font* f : faces) {
        ascent = std::max(ascent, TTF_FontAscent(f));
        descent = std::min(descent, TTF_FontDescent(f));
    }
    // Descent is zero or negative, so subtracting it adds the part below the baseline: 20 and -5
    // give 25. Every line gets this height, whichever faces it uses.
    const int lineHeight = std::max(1, ascent - descent);

    // Split into lines, then each line into runs of characters sharing the face that draws them.
    std::vector<std::vector<Run>> lines(1);
    for (char32_t c : Utf8::decode(request.text)) {
        if (c == U'\n') {
            lines.emplace_back();
            continue;
        }
        auto& runs = lines.back();
        int face = 0;
        // A space stays with the run before it, so words in a fallback face are not cut into
        // separate runs. A space that opens a line is looked up like other characters.
        if (c == U' ' && !runs.empty()) {
            face = runs.back().face;
        } else {
            // The first face with the glyph wins. If none has it, face stays 0 and the first face
            // draws its substitute.
            for (std::size_t i = 0; i < faces.size(); ++i) {
                if (TTF_GlyphIsProvided32(faces[i], static_cast<Uint32>(c))) {
                    face = static_cast<int>(i);
                    break;
                }
            }
        }
        if (runs.empty() || runs.back().face != face) runs.push_back({face, {}});
        Utf8::append(runs.back().text, c);
    }

    struct Piece {
        SDL_Surface* surface;
        int line;
        int x;
        int y;
    };
    std::vector<Piece> pieces;
    std::vector<int> lineWidths(lines.size(), 0);
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (const Run& run : lines[l]) {
            TTF_Font* f = faces[static_cast<std::size_t>(run.face)];
            SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, run.text.c_str(), white);
            if (!rendered) continue;
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(rendered);
            if (!rgba) continue;
            // The piece starts where the line's width so far ends, and moves down until its
            // baseline meets the common one: with ascent 20, a face of ascent 17 starts 3 rows
            // lower.
            pieces.push_back({rgba, static_cast<int>(l), lineWidths[l], ascent - TTF_FontAscent(f)});
            lineWidths[l] += rgba->w;
        }
    }
    bitmap.width = *std::max_element(lineWidths.begin(), lineWidths.end());
    bitmap.height = lineHeight * static_cast<int>(lines.size());
    // Text without drawable width, such as a lone newline, gives a fresh empty bitmap because
    // height is already set on this one.
    if (bitmap.width <= 0) {
        for (auto& p : pieces)
            SDL_FreeSurface(p.surface);
        return {};
    }
    bitmap.rgba.assign(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 4,
                       0);
    const float alignFactor = request.alignment == TextAlignment::Left     ? 0.0f
                              : request.alignment == TextAlignment::Center ? 0.5f
                                                                           : 1.0f;
    for (auto& p : pieces) {
        // Spreads the line's spare width: in a bitmap 100 wide, a line of 60 shifts by 0, 20 or 40
        // for left, centre or right.
        const int shift = static_cast<int>(std::lround(
            static_cast<float>(bitmap.width - lineWidths[static_cast<std::size_t>(p.line)]) * alignFactor));
        const int top = p.line * lineHeight + p.y;
        for (int row = 0; row < p.surface->h; ++row) {
            const int y = top + row;
            if (y < 0 || y >= bitmap.height) continue;
            const auto* src = static_cast<const std::uint8_t*>(p.surface->pixels) +
                              static_cast<std::ptrdiff_t>(row) * p.surface->pitch;
            for (int col = 0; col < p.surface->w; ++col) {
                const int x = shift + p.x + col;
                if (x < 0 || x >= bitmap.width) continue;
                std::uint8_t* dst =
                    &bitmap.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                                  static_cast<std::size_t>(x)) *
                                 4];
                // Pieces never overlap much; keep the stronger coverage where they touch.
                const std::uint8_t* pixel = src + static_cast<std::ptrdiff_t>(col) * 4;
                // The fourth byte is alpha in RGBA32 on either byte order. The buffer starts at
                // zero, so a first write passes, and on a tie the later piece wins.
                if (pixel[3] >= dst[3]) std::memcpy(dst, pixel, 4);
            }
        }
        SDL_FreeSurface(p.surface);
    }
    return bitmap;
}

} // namespace engine
