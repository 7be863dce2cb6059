#pragma once

#include "engine/render/TextRasterizer.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct _TTF_Font; // NOLINT(bugprone-reserved-identifier): SDL_ttf's own tag, declared to keep SDL out

namespace engine {

// System-font text through SDL_ttf. Each character is drawn with the first face that has a glyph for it,
// so a Latin face paired with a CJK face shows names in any language. Font files are read through
// FileUtils and kept in memory for the fonts' lifetime. Sizes are rounded to whole points.
class SdlTextRasterizer final : public TextRasterizer {
public:
    // DejaVuSans for Latin, then DroidSansFallbackFull for CJK, where Debian installs them.
    static std::vector<std::string> defaultFontPaths();

    explicit SdlTextRasterizer(std::vector<std::string> fontPaths = defaultFontPaths());
    ~SdlTextRasterizer() override;
    SdlTextRasterizer(const SdlTextRasterizer&) = delete;
    SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

    // A request whose fontName is a readable ".ttf" or ".otf" file puts that face before the defaults.
    Bitmap rasterize(const Request& request) override;

private:
    // Index into fontData_ of the face at path, loading it once; -1 when it cannot be read.
    int faceFor(const std::string& path);
    _TTF_Font* font(int face, int size);

    bool ready_ = false;
    std::vector<std::string> defaultPaths_;
    std::map<std::string, int> faceByPath_;
    std::vector<std::string> fontData_;
    std::map<std::pair<int, int>, _TTF_Font*> fonts_;
};

} // namespace engine
