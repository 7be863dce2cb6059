/*
 * Puts a short text over whatever scene is running and takes it away again after a fixed time.
 * show() drops a box still on screen, has the text wrapped to the window's width less padding and
 * margin, builds a dark box around the finished label and lets an action on the box remove it. The
 * wrapping measures real labels in the same font size the shown label uses, so the measured widths
 * match what is drawn. No state is kept here: the running scene holds the box, and its tag is how
 * the next call finds it.
 */
#include "desktop/DesktopToast.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace desktop {

namespace {
constexpr float kFontSize = 44.0f;
constexpr float kPadding = 28.0f;
constexpr float kHeightFraction = 0.2f;
constexpr std::uint8_t kBoxAlpha = 190;
constexpr float kWindowMargin = 40.0f;

float widthOf(const std::string& text) {
    return engine::LabelTTF::create(text, "", kFontSize)->getContentSize().width;
}

// The text with line breaks added so no line is wider than width: at spaces, and between characters
// inside a word (or a run of CJK text) that is wider on its own.
std::string wrapped(const std::string& text, float width) {
    // out collects the finished lines, each with its line break, while line is the one still being
    // filled and is appended at the end without a break.
    std::string out;
    std::string line;
    auto add = [&](const std::string& piece, const std::string& joint) {
        const std::string longer = line.empty() ? piece : line + joint + piece;
        // An empty line takes its piece whatever its width, so a single character wider than the
        // limit still gets placed.
        if (line.empty() || widthOf(longer) <= width) {
            line = longer;
            return;
        }
        out += line + "\n";
        line = piece;
    };
    auto addWord = [&](const std::string& word) {
        if (widthOf(word) <= width) {
            add(word, " ");
            return;
        }
        for (std::size_t i = 0; i < word.size();) {
            std::size_t next = i + 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the loop moves next to the
            // start of the following one. For the bytes E4 BD A0 it steps from i to i + 3, and the
            // character is never cut in half.
            while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80)
                ++next;
            // Only the first character of a split word is set off by a space from what stands
            // before it; the others join directly.
            add(word.substr(i, next - i), i == 0 ? " " : "");
            i = next;
        }
    };
    std::size_t start = 0;
    // start may equal text.size(), after a final separator or for empty text; that pass adds no
    // word and then ends the loop. "ab cd" gives words at 0 to 2 and 3 to 5, then start is 6.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
        // Neighbouring separators give an empty range here, so a run of spaces shrinks to one.
        if (end > start) addWord(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\n') {
            out += line + "\n";
            line.clear();
        }
        start = end + 1;
    }
    return out + line;
}
} // namespace

void DesktopToast::show(const std::string& text) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene) return;
    if (engine::Node* old = scene->getChildByTag(kTag)) old->removeFromParent();

    engine::Size win = director->getWinSize();
    engine::LabelTTF* label =
        engine::LabelTTF::create(wrapped(text, win.width - 2 * (kPadding + kWindowMargin)), "", kFontSize);
    engine::Size textSize = label->getContentSize();
    engine::LayerColor* box = engine::LayerColor::create({0, 0, 0, kBoxAlpha}, textSize.width + 2 * kPadding,
                                                         textSize.height + 2 * kPadding);
    // The height fraction places the box's lower edge, so a text of more lines grows upward.
    box->setPosition((win.width - box->getContentSize().width) / 2, win.height * kHeightFraction);
    label->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    box->addChild(label);
    scene->addChild(box, kZOrder, kTag);
    box->runAction(engine::Sequence::create(engine::DelayTime::create(kSeconds),
                                            engine::CallFunc::create([box] { box->removeFromParent(); }),
                                            nullptr));
}

} // namespace desktop
