#pragma once

#include <functional>
#include <string_view>

namespace engine {

// Receives keyboard text while it has the focus (an edit box being edited).
class TextInputDelegate {
public:
    TextInputDelegate() = default;
    TextInputDelegate(const TextInputDelegate&) = delete;
    TextInputDelegate& operator=(const TextInputDelegate&) = delete;
    // Gives up the focus if it has it.
    virtual ~TextInputDelegate();

    virtual void insertText(std::string_view utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void returnPressed() = 0;
    // The focus went to another delegate or was taken away; the keyboard is closed for this one.
    virtual void focusLost() {}
};

// Routes keyboard text to the one focused delegate. The host feeds it (the desktop from SDL text events,
// the test driver from its `type` and `key-return` commands) and listens for the keyboard to open and
// close. Input with nothing focused is dropped. Main thread only.
class TextInputDispatcher {
public:
    using KeyboardListener = std::function<void(bool open)>;

    static TextInputDispatcher& getInstance();

    // Gives delegate the focus; the previous one, if another, is told focusLost first.
    void attach(TextInputDelegate* delegate);
    // Takes the focus from delegate if it has it (without calling focusLost).
    void detach(TextInputDelegate* delegate);
    TextInputDelegate* getFocused() const { return focused_; }

    void insertText(std::string_view utf8);
    void deleteBackward();
    void returnPressed();

    // Called with true when a delegate takes the focus and false when none has it any more.
    void setKeyboardListener(KeyboardListener listener) { listener_ = std::move(listener); }

private:
    void notify(bool open);

    TextInputDelegate* focused_ = nullptr;
    KeyboardListener listener_;
};

} // namespace engine
