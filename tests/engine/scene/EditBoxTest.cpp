/*
 * Checks the edit box from focus to return: taps and openKeyboard start editing, the text input
 * dispatcher feeds it characters, and the delegate hears of each change. The fixture puts one box
 * on the scene with a limit of twelve characters and a delegate that records its calls as strings,
 * so tests can compare their order as well as their content. Focus is shared through the
 * dispatcher, which serves one box at a time. The caret test steps frames to follow the blinking.
 */
#include "engine/scene/EditBox.h"

#include "../EngineTest.h"
#include "engine/render/TextRasterizer.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/LabelTTF.h"

#include <cmath>
#include <gtest/gtest.h>

namespace engine {
namespace {

struct RecordingDelegate : EditBoxDelegate {
    std::vector<std::string> calls;
    void editBoxEditingDidBegin(EditBox*) override { calls.emplace_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.emplace_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        calls.push_back("changed " + text);
    }
    // Reads the text from the box at the time of the call, so the record shows what the box holds
    // once editing has ended.
    void editBoxReturn(EditBox* box) override { calls.push_back("return " + box->getText()); }
};

class EditBoxTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        box = EditBox::create({400, 80}, nullptr);
        box->setPosition(540, 960);
        box->setMaxLength(12);
        box->setTouchPriority(-128);
        box->setDelegate(&delegate);
        scene->addChild(box);
    }
    // Both halves use touch id 1, so the dispatcher sees one touch that begins and ends at the
    // same point.
    void tap(Point p) {
        director->getTouchDispatcher()->touchBegan(1, p);
        director->getTouchDispatcher()->touchEnded(1, p);
    }
    TextInputDispatcher& keyboard = TextInputDispatcher::getInstance();
    EditBox* box = nullptr;
    RecordingDelegate delegate;
};

TEST_F(EditBoxTest, TapTypeAndReturn) {
    tap({100, 100}); // beside the box
    EXPECT_FALSE(box->isEditing());
    tap({540, 960});
    ASSERT_TRUE(box->isEditing());
    EXPECT_EQ(keyboard.getFocused(), box);
    keyboard.insertText("ab");
    keyboard.insertText("\xE6\x97\xA5");
    keyboard.deleteBackward(); // the whole three-byte character
    keyboard.returnPressed();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(keyboard.getFocused(), nullptr);
    // "end" comes before "return", and deleting reports a change just as typing does. The tap
    // beside the box left no trace.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "changed ab", "changed ab\xE6\x97\xA5",
                                                        "changed ab", "end", "return ab"}));
    // The return gave up the focus, so typed text has no box to go to.
    keyboard.insertText("ignored");
    EXPECT_EQ(box->getText(), "ab");
}

// Ten points a byte, twenty high: enough to see where a text ends.
class BlockRasterizer : public TextRasterizer {
public:
    // Width counts bytes, not characters: "ab" gives 20 by 20. The buffer holds four bytes a
    // pixel, all 255.
    Bitmap rasterize(const Request& request) override {
        Bitmap bitmap;
        bitmap.width = 10 * static_cast<int>(request.text.size());
        bitmap.height = 20;
        bitmap.rgba.assign(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4, 255);
        return bitmap;
    }
};

TEST_F(EditBoxTest, ACaretBlinksAtTheEndOfTheTextWhileEditing) {
    // Installed before the text is set, so that the text is measured with the block widths. The
    // rasterizer it replaces is kept and put back at the end, as it is shared by the whole
    // program.
    auto before = TextRasterizer::setInstance(std::make_unique<BlockRasterizer>());
    box->setText("ab");
    const Node* caret = box->getChildByTag(EditBox::kCaretTag);
    ASSERT_NE(caret, nullptr);
    EXPECT_FALSE(caret->isVisible()) << "not editing";
    tap({540, 960});
    ASSERT_TRUE(box->isEditing());
    EXPECT_TRUE(caret->isVisible());
    // "ab" is two bytes, so 20 points past the padding.
    const float textEnd = EditBox::kTextPadding + 20.0f;
    EXPECT_NEAR(caret->getPositionX(), textEnd, 2.0f);
    keyboard.insertText("cd");
    EXPECT_NEAR(caret->getPositionX(), textEnd + 20.0f, 2.0f) << "it follows the text";

    struct Step {
        float seconds;
        bool shown;
    };
    // The steps add up to 0.3, 0.6, 0.9 and 1.1 seconds since the last change: shown in the first
    // half second, hidden in the second, shown again after one second. At 60 frames a second, 0.3
    // is 18 frames.
    for (const Step step : {Step{0.3f, true}, Step{0.3f, false}, Step{0.3f, false}, Step{0.2f, true}}) {
        frames(static_cast<int>(std::lround(step.seconds * 60.0f)));
        EXPECT_EQ(caret->isVisible(), step.shown);
    }
    // Half a second more makes 1.6, in the hidden half, so the next change has something to bring
    // back.
    frames(30);
    EXPECT_FALSE(caret->isVisible());
    keyboard.deleteBackward();
    EXPECT_TRUE(caret->isVisible()) << "a change shows it again at once";
    EXPECT_NEAR(caret->getPositionX(), textEnd + 10.0f, 2.0f);
    keyboard.returnPressed();
    EXPECT_FALSE(caret->isVisible());
    frames(60);
    EXPECT_FALSE(caret->isVisible()) << "no blinking after editing";
    TextRasterizer::setInstance(std::move(before));
}

TEST_F(EditBoxTest, MaximumLengthCountsCharacters) {
    box->openKeyboard();
    keyboard.insertText("0123456789");
    // Three characters in nine bytes; ten are in already, so the limit of twelve leaves room for
    // two whole ones.
    keyboard.insertText("\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5"); // only two of three fit
    EXPECT_EQ(box->getText(), "0123456789\xE6\x97\xA5\xE6\x97\xA5");
    // Drops the calls of the typing above, so that only the insert into the full box could add
    // one.
    delegate.calls.clear();
    keyboard.insertText("x"); // full: nothing changes, no call
    EXPECT_TRUE(delegate.calls.empty());
    box->setText("abcdefghijklmnop");
    EXPECT_EQ(box->getText(), "abcdefghijkl");
    keyboard.insertText("line\nbreak");
    EXPECT_EQ(box->getText(), "abcdefghijkl");
}

TEST_F(EditBoxTest, DisabledBoxIgnoresTapsAndDisablingEndsEditing) {
    box->setEnabled(false);
    tap({540, 960});
    EXPECT_FALSE(box->isEditing());
    box->setEnabled(true);
    box->openKeyboard();
    box->setEnabled(false);
    EXPECT_FALSE(box->isEditing());
    // One "begin" only, from openKeyboard: the tap on the disabled box added none. Disabling ends
    // editing with the same two calls as the return key, here with empty text.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "end", "return "}));
}

TEST_F(EditBoxTest, AnotherBoxTakingTheFocusEndsEditing) {
    EditBox* other = EditBox::create({100, 50}, nullptr);
    scene->addChild(other);
    box->openKeyboard();
    // The other box has no delegate, so the calls compared below all come from the box that lost
    // the focus.
    other->openKeyboard();
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(other->isEditing());
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "end", "return "}));
    other->removeFromParent(); // leaving the scene gives the focus up
    EXPECT_EQ(keyboard.getFocused(), nullptr);
}

} // namespace
} // namespace engine
