/*
 * Passes keyboard input to the focused delegate and tells the listener when focus changes. A
 * delegate's destructor detaches it, so the focus never outlives it.
 */
#include "engine/runtime/TextInputDispatcher.h"

namespace engine {

TextInputDelegate::~TextInputDelegate() {
    TextInputDispatcher::getInstance().detach(this);
}

TextInputDispatcher& TextInputDispatcher::getInstance() {
    static TextInputDispatcher dispatcher;
    return dispatcher;
}

void TextInputDispatcher::attach(TextInputDelegate* delegate) {
    if (delegate == focused_) return;
    TextInputDelegate* previous = focused_;
    // Set before focusLost, so a previous delegate that detaches itself there changes nothing.
    focused_ = delegate;
    if (previous) previous->focusLost();
    // Read afresh, since focusLost may have moved the focus; attaching null reports false.
    notify(focused_ != nullptr);
}

void TextInputDispatcher::detach(TextInputDelegate* delegate) {
    if (delegate != focused_ || !delegate) return;
    focused_ = nullptr;
    notify(false);
}

void TextInputDispatcher::insertText(std::string_view utf8) {
    if (focused_ && !utf8.empty()) focused_->insertText(utf8);
}

void TextInputDispatcher::deleteBackward() {
    if (focused_) focused_->deleteBackward();
}

void TextInputDispatcher::returnPressed() {
    if (focused_) focused_->returnPressed();
}

void TextInputDispatcher::notify(bool open) {
    if (listener_) listener_(open);
}

} // namespace engine
