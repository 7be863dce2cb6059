#pragma once

#include "engine/base/TextAlignment.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/Sprite.h"

#include <string>

namespace engine {

// Text in a system font, drawn by the installed TextRasterizer (a Latin and a CJK face on the desktop, so
// names in any language show). Sizes are in points and may be fractional (42.75). The content size is
// the rendered text's; with no rasterizer installed, or for empty text, it is (0, 0) and nothing draws.
// Lines break at "\n" and, with a width set, where the line breaker allows before a line would be wider;
// they are aligned as asked (centred by default).
class LabelTTF : public Sprite, public LabelProtocol {
public:
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float fontSize);
    float getFontSize() const { return fontSize_; }
    void setHorizontalAlignment(TextAlignment alignment);
    TextAlignment getHorizontalAlignment() const { return alignment_; }
    // Design points a line may take; 0 (the default) wraps at "\n" only.
    void setWidth(float width);
    float getWidth() const { return width_; }

protected:
    LabelTTF() = default;

private:
    void updateTexture();
    std::string wrapped() const;

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12.0f;
    TextAlignment alignment_ = TextAlignment::Center;
    float width_ = 0.0f;
};

} // namespace engine
