/*
 * Turns taps and typed UTF-8 into edited text, shown through a child label with a blinking caret.
 * A touch that begins and ends inside the box opens the keyboard and attaches the box to the text
 * input dispatcher, after which typing arrives through insertText and deleteBackward. Changes to
 * text or style go through refreshLabel, which needs the label and caret that initWithSize builds.
 * Return, disabling, leaving the scene and losing focus all end in finishEditing.
 */
#include "engine/scene/EditBox.h"

#include "engine/base/Utf8.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"

namespace engine {

EditBox* EditBox::create(const Size& size, Node* background) {
    auto* box = new EditBox();
    return finishCreate(box, box->initWithSize(size, background));
}

bool EditBox::initWithSize(const Size& size, Node* background) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    if (background) {
        background_ = background;
        background->setAnchorPoint({0.5f, 0.5f});
        background->setPosition(size.width / 2.0f, size.height / 2.0f);
        addChild(background);
    }
    label_ = LabelTTF::create("", fontName_, fontSize_);
    if (!label_) return false;
    label_->setAnchorPoint({0.0f, 0.5f});
    label_->setHorizontalAlignment(TextAlignment::Left);
    label_->setPosition(kTextPadding, size.height / 2.0f);
    addChild(label_, 1);
    caret_ = LayerColor::create({255, 255, 255, 255}, kCaretWidth, fontSize_);
    caret_->setVisible(false);
    addChild(caret_, 2, kCaretTag);
    return true;
}

void EditBox::placeCaret() {
    const bool atStart = text_.empty();
    const float height = atStart ? placeholderFontSize_ : fontSize_;
    caret_->setContentSize({kCaretWidth, height});
    // An empty text puts the caret before the placeholder, whose width must not count. With text
    // 80 wide, x is 10 + 80 + 1 = 91; in a box 40 high, a caret of height 20 gets y = 10.
    const float right = atStart ? 0.0f : label_->getContentSize().width;
    caret_->setPosition(kTextPadding + right + 1.0f, (getContentSize().height - height) / 2.0f);
    caret_->setColor(fontColor_);
    caretTime_ = 0.0f;
    caret_->setVisible(editing_);
}

void EditBox::update(float dt) {
    if (!editing_) return;
    caretTime_ += dt;
    // A long frame may span several blinks: 2.3 seconds comes down to 0.3, which is in the visible
    // half.
    while (caretTime_ >= kCaretBlink)
        caretTime_ -= kCaretBlink;
    caret_->setVisible(caretTime_ < kCaretBlink / 2.0f);
}

void EditBox::setText(const std::string& text) {
    const std::string_view kept =
        maxLength_ > 0 ? Utf8::prefix(text, static_cast<std::size_t>(maxLength_)) : text;
    // Compared after the cut, so with a limit of 3, setting "abcd" over "abc" changes nothing. The
    // delegate is not told of changes made here.
    if (kept == text_) return;
    text_.assign(kept);
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    refreshLabel();
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    placeholderFontName_ = fontName;
    placeholderFontSize_ = fontSize;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    refreshLabel();
}

void EditBox::refreshLabel() {
    const bool showPlaceholder = text_.empty();
    std::string shown = showPlaceholder ? placeholder_ : text_;
    if (!showPlaceholder && inputFlag_ == InputFlag::Password) shown.assign(Utf8::length(text_), '*');
    label_->setFontName(showPlaceholder ? placeholderFontName_ : fontName_);
    label_->setFontSize(showPlaceholder ? placeholderFontSize_ : fontSize_);
    label_->setColor(showPlaceholder ? placeholderColor_ : fontColor_);
    label_->setString(shown);
    // Comes last, since the caret's place is read from the label's new width.
    placeCaret();
}

void EditBox::setTouchPriority(int priority) {
    if (priority == touchPriority_) return;
    touchPriority_ = priority;
    if (touchRegistered_) {
        TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
        touches->removeDelegate(this);
        touches->addTargetedDelegate(this, touchPriority_, true);
    }
}

void EditBox::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && editing_) closeKeyboard();
}

void EditBox::onEnter() {
    Node::onEnter();
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, true);
    touchRegistered_ = true;
}

void EditBox::onExit() {
    // Editing ends first, so the box gives up the keyboard and the delegate hears of the end
    // before the box leaves the scene.
    if (editing_) closeKeyboard();
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    touchRegistered_ = false;
    Node::onExit();
}

bool EditBox::containsWorldPoint(const Point& p) const {
    const Point local = convertToNodeSpace(p);
    return Rect(0.0f, 0.0f, getContentSize().width, getContentSize().height).containsPoint(local);
}

bool EditBox::ccTouchBegan(Touch* touch, Event*) {
    // A hidden ancestor hides the box too, so the whole parent chain must be visible before a
    // touch is claimed.
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return enabled_ && containsWorldPoint(touch->getLocation());
}

void EditBox::ccTouchEnded(Touch* touch, Event*) {
    if (containsWorldPoint(touch->getLocation())) openKeyboard();
}

void EditBox::openKeyboard() {
    if (!enabled_ || editing_) return;
    editing_ = true;
    placeCaret();
    scheduleUpdate();
    TextInputDispatcher::getInstance().attach(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (!editing_) return;
    TextInputDispatcher::getInstance().detach(this);
    finishEditing();
}

void EditBox::finishEditing() {
    // Cleared before the delegate is called, so a closeKeyboard from inside a callback returns at
    // once instead of ending the editing twice.
    editing_ = false;
    unscheduleUpdate();
    caret_->setVisible(false);
    // The delegate may remove the box.
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    // Tested again because the callback before it may have cleared the delegate.
    if (delegate_) delegate_->editBoxReturn(this);
}

void EditBox::insertText(std::string_view utf8) {
    if (!editing_) return;
    std::string added;
    for (char c : utf8) {
        // Testing single bytes cannot split a character: in UTF-8 the bytes of a multi-byte
        // character are all 0x80 or above.
        if (c != '\n' && c != '\r') added.push_back(c);
    }
    std::string next = text_ + added;
    // With a limit of 5, "abcd" plus "xyz" becomes "abcdx". Typing into a full box gives the same
    // text again, so no redraw or callback follows.
    if (maxLength_ > 0) next.assign(Utf8::prefix(next, static_cast<std::size_t>(maxLength_)));
    if (next == text_) return;
    text_ = std::move(next);
    refreshLabel();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    // Remove the whole last character, not just its last byte.
    std::size_t start = 0;
    // Steps from character to character, leaving start at the last one. "aé" is three bytes: start
    // goes 0, then 1, and the erase leaves "a".
    for (std::size_t pos = 0; pos < text_.size(); pos += Utf8::sequenceLength(text_, pos))
        start = pos;
    text_.erase(start);
    refreshLabel();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::returnPressed() {
    closeKeyboard();
}

void EditBox::focusLost() {
    if (editing_) finishEditing();
}

} // namespace engine
