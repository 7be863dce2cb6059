#pragma once

#include "engine/base/Color3B.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/runtime/TouchDelegate.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

class EditBox;
class LabelTTF;

// Told what happens in an edit box. Only editBoxReturn must be written.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* /*box*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*box*/) {}
    // After every change of the text while editing.
    virtual void editBoxTextChanged(EditBox* /*box*/, const std::string& /*text*/) {}
    // The keyboard closed (return key, or the box lost the focus); comes after editBoxEditingDidEnd.
    virtual void editBoxReturn(EditBox* box) = 0;
};

// A single-line text field. A tap on an enabled box (or openKeyboard) starts editing: the box takes the
// keyboard focus of the TextInputDispatcher and receives typed text, at most getMaxLength() characters
// (code points; 0 means no limit; line breaks are dropped). The return key ends editing. The box shows
// its text, or the placeholder in the placeholder colour while the text is empty; a password box shows
// one "*" per character. While editing, a caret (a bar of the font's height in the text colour, tag
// kCaretTag) blinks at the end of the text, shown for the first half of every kCaretBlink seconds and again
// from the start after each change. The background, if any, is a child drawn at its own size at the box's
// centre.
//
// Touch: a targeted delegate at the box's touch priority while it is running, claiming and swallowing
// touches that begin on it. Disabling a box that is being edited ends the editing.
class EditBox : public Node, public TouchDelegate, public TextInputDelegate {
public:
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class InputFlag {
        Password,
        Sensitive,
        InitialCapsWord,
        InitialCapsSentence,
        InitialCapsAllCharacters
    };
    enum class ReturnType { Default, Done, Send, Search, Go };

    static constexpr float kTextPadding = 10.0f;
    static constexpr int kCaretTag = 0xCA7;
    static constexpr float kCaretBlink = 1.0f; // seconds: on for the first half, off for the second
    static constexpr float kCaretWidth = 3.0f;

    // background: any node (a sprite), kept as a child; may be null.
    static EditBox* create(const Size& size, Node* background);
    bool initWithSize(const Size& size, Node* background);

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& fontName, float fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setMaxLength(int maxLength) { maxLength_ = maxLength < 0 ? 0 : maxLength; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(ReturnType type) { returnType_ = type; }
    ReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Starts editing (takes the keyboard focus) if enabled; ends it.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return editing_; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;

    void insertText(std::string_view utf8) override;
    void deleteBackward() override;
    void returnPressed() override;
    void focusLost() override;
    void update(float dt) override;

protected:
    EditBox() = default;

private:
    bool containsWorldPoint(const Point& p) const;
    void finishEditing();
    void refreshLabel();
    void placeCaret();

    LabelTTF* label_ = nullptr; // child
    Node* caret_ = nullptr;     // child
    float caretTime_ = 0.0f;
    Node* background_ = nullptr;
    std::string text_;
    std::string placeholder_;
    std::string fontName_ = "Arial";
    float fontSize_ = 20.0f;
    std::string placeholderFontName_ = "Arial";
    float placeholderFontSize_ = 20.0f;
    Color3B fontColor_ = Color3B::white();
    Color3B placeholderColor_{180, 180, 180};
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::Any;
    InputFlag inputFlag_ = InputFlag::InitialCapsAllCharacters;
    ReturnType returnType_ = ReturnType::Default;
    EditBoxDelegate* delegate_ = nullptr;
    int touchPriority_ = 0;
    bool enabled_ = true;
    bool editing_ = false;
    bool touchRegistered_ = false;
};

} // namespace engine
