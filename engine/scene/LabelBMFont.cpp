/*
 * Lays out a string with a bitmap font and draws it as one textured quad per glyph. Setters store
 * a changed value and call relayout, which rebuilds the glyph list and copies the measured size to
 * the node; draw then only reads that list and the page textures loaded at initialisation.
 */
#include "engine/scene/LabelBMFont.h"

#include "engine/render/TextureCache.h"
#include "engine/render/TexturedQuad.h"

namespace engine {

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    auto* label = new LabelBMFont();
    return finishCreate(label, label->initWithString(text, fntFile, width, alignment));
}

// Succeeds even without a font: font_ stays null, relayout clears the layout, and the label can
// still hold its text. The options must be set before the relayout at the end, which reads them.
bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    setAnchorPoint({0.5f, 0.5f});
    fntFile_ = fntFile;
    text_ = text;
    options_.lineWidth = width;
    options_.alignment = alignment;
    font_ = BMFontConfiguration::load(fntFile);
    if (font_) {
        for (const std::string& path : font_->getPagePaths()) {
            // A page without a path still takes a slot, because draw uses the glyph's page id as
            // the index into pages_; skipping it would shift later pages.
            pages_.emplace_back(path.empty() ? nullptr : TextureCache::getInstance().addImage(path));
        }
    }
    relayout();
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void LabelBMFont::setWidth(float width) {
    if (width == options_.lineWidth) return;
    options_.lineWidth = width;
    relayout();
}

void LabelBMFont::setAlignment(TextAlignment alignment) {
    if (alignment == options_.alignment) return;
    options_.alignment = alignment;
    relayout();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace == options_.breakWithoutSpaces) return;
    options_.breakWithoutSpaces = breakWithoutSpace;
    relayout();
}

// The content size is updated on both paths, so a label without a font does not keep an old size.
void LabelBMFont::relayout() {
    if (font_)
        layout_.relayout(*font_, text_, options_);
    else
        layout_.clear();
    setContentSize(layout_.getSize());
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) {
    if (displayed.a == 0) return;
    for (const BMFontLayout::Glyph& glyph : layout_.getGlyphs()) {
        if (glyph.page < 0 || static_cast<std::size_t>(glyph.page) >= pages_.size()) continue;
        Texture* page = pages_[static_cast<std::size_t>(glyph.page)].get();
        if (!page) continue;
        // A glyph said to lie outside its page would sample beyond the picture: such a glyph is skipped.
        const Rect& r = glyph.textureRect;
        // On a 256-pixel-wide page, a glyph at x 250 and 10 wide reaches 260 and is skipped; one
        // ending exactly at 256 is drawn.
        if (r.getMinX() < 0.0f || r.getMinY() < 0.0f ||
            r.getMaxX() > static_cast<float>(page->getPixelsWide()) ||
            r.getMaxY() > static_cast<float>(page->getPixelsHigh())) {
            continue;
        }
        Vertex quad[4];
        TexturedQuad(page, glyph.textureRect, false).fill(quad, transform, glyph.quad, displayed);
        renderer.drawQuad(page, quad, BlendMode::Normal);
    }
}

} // namespace engine
