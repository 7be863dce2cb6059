/*
 * Renders a string to a bitmap through the installed rasterizer and shows it as the sprite's
 * texture. Each setter stores its value and rebuilds the texture at once, but only when the value
 * differs, so several changes in a row cost several renderings. updateTexture does the rebuild and
 * asks wrapped for the text with its line breaks put in, while the stored text stays as given.
 */
#include "engine/scene/LabelTTF.h"

#include "engine/base/Utf8.h"
#include "engine/render/Image.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"
#include "engine/scene/LineBreaker.h"

namespace engine {

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    auto* label = new LabelTTF();
    return finishCreate(label, label->initWithString(text, fontName, fontSize));
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Sprite::init()) return false;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    updateTexture();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateTexture();
}

void LabelTTF::setFontName(const std::string& fontName) {
    if (fontName == fontName_) return;
    fontName_ = fontName;
    updateTexture();
}

void LabelTTF::setFontSize(float fontSize) {
    if (fontSize == fontSize_) return;
    fontSize_ = fontSize;
    updateTexture();
}

void LabelTTF::setHorizontalAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    updateTexture();
}

void LabelTTF::setWidth(float width) {
    if (width == width_) return;
    width_ = width;
    updateTexture();
}

std::string LabelTTF::wrapped() const {
    TextRasterizer* rasterizer = TextRasterizer::getInstance();
    if (width_ <= 0.0f || !rasterizer) return text_;
    // The width is found by rendering the candidate line in full, so wrapping a long text calls
    // the rasterizer many times.
    auto measure = [&](std::u32string_view line) {
        return static_cast<float>(
            rasterizer->rasterize({Utf8::encode(line), fontName_, fontSize_, alignment_}).width);
    };
    std::string out;
    // Decoded so that the breaker counts and cuts whole characters rather than bytes.
    const std::u32string text = Utf8::decode(text_);
    std::size_t start = 0;
    while (true) {
        const std::size_t newline = text.find(U'\n', start);
        const std::u32string_view line = std::u32string_view(text).substr(
            start, newline == std::u32string::npos ? std::u32string::npos : newline - start);
        // Each part gets a newline before it unless nothing is written yet. An empty line still
        // yields one empty part, so "a\n\nb" builds up as "a", "a\n", "a\n\nb".
        LineBreaker::wrap(line, width_, false, measure, [&out](std::u32string_view part) {
            if (!out.empty()) out += '\n';
            out += Utf8::encode(part);
        });
        if (newline == std::u32string::npos) break;
        start = newline + 1;
    }
    return out;
}

void LabelTTF::updateTexture() {
    TextRasterizer* rasterizer = TextRasterizer::getInstance();
    TextRasterizer::Bitmap bitmap;
    if (rasterizer && !text_.empty())
        bitmap = rasterizer->rasterize({wrapped(), fontName_, fontSize_, alignment_});
    Image image;
    // The buffer must hold four bytes per pixel, 24 for a 2 x 3 bitmap, because initWithRawData
    // gets only a pointer and the dimensions. On a mismatch the image stays empty and the label
    // ends up with no texture.
    if (bitmap.width > 0 && bitmap.height > 0 &&
        bitmap.rgba.size() ==
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 4) {
        image.initWithRawData(bitmap.rgba.data(), bitmap.width, bitmap.height);
    }
    Texture* texture = image.isEmpty() ? nullptr : Texture::createWithImage(std::move(image));
    // A sprite without texture would fill its rectangle with colour: an empty label has no rectangle.
    setTexture(texture);
    setTextureRect(texture
                       ? Rect(0.0f, 0.0f, texture->getContentSize().width, texture->getContentSize().height)
                       : Rect());
}

} // namespace engine
