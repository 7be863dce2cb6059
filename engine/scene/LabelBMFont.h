#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/BMFontLayout.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Text in a bitmap font (".fnt" + page pictures). The content size is the laid-out text's (see
// BMFontLayout: widest line by lines x lineHeight), so layout code can use the label's width and height;
// the anchor is the centre. Colour, opacity and scale are the node's. A missing or malformed font
// (or page picture) is logged once and gives a label that draws nothing and measures (0, 0); its text
// is still kept.
class LabelBMFont : public Node, public LabelProtocol {
public:
    // width: wrap lines at this width (0: no wrapping).
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0.0f,
                               TextAlignment alignment = TextAlignment::Left);
    bool initWithString(const std::string& text, const std::string& fntFile, float width,
                        TextAlignment alignment);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }
    const std::string& getFntFile() const { return fntFile_; }

    void setWidth(float width);
    void setAlignment(TextAlignment alignment);
    // Break lines between any two characters (texts without spaces); words otherwise.
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    int getLineCount() const { return layout_.getLineCount(); }

    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) override;

protected:
    LabelBMFont() = default;

private:
    void relayout();

    std::string text_;
    std::string fntFile_;
    std::shared_ptr<const BMFontConfiguration> font_;
    std::vector<RefPtr<Texture>> pages_; // by page id; null where a page could not be loaded
    BMFontLayout::Options options_;
    BMFontLayout layout_;
};

} // namespace engine
