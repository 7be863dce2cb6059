/*
 * Builds a modal two-button dialog and routes its presses to the subclass. init raises the touch
 * priority and has initUI assemble the panel, text and menu; both buttons share doMenu, which
 * starts the tint and names menuCallback as the step after it. The tag given to a button when it
 * is built is what later selects onOk or onCancel.
 */
#include "game/online/RaceDialogLayer.h"

#include "engine/base/RefPtr.h"
#include "engine/io/Language.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "game/app/CommFunc.h"
#include "game/kit/BlackBackLayer.h"
#include "game/kit/ScreenParts.h"

namespace game {

namespace {

constexpr float kFadeArgument = 3.0f;
constexpr float kTextShift = 4.5f;
constexpr float kTextFloor = 156.0f;
constexpr float kTextWidth = 0.7f;
constexpr float kEnglishScale = 0.86f;
constexpr float kButtonTextScale = 0.9f;

engine::MenuItemImage* button(RaceDialogLayer* layer, const char* file, const char* key, int tag) {
    // The same picture is passed twice, so a press shows through the tint that doMenu starts.
    engine::MenuItemImage* item = engine::MenuItemImage::create(file, file, layer, &RaceDialogLayer::doMenu);
    item->setAnchorPoint({0.0f, 0.0f});
    item->setTag(tag);
    const engine::Size size = item->getContentSize();
    engine::LabelBMFont* label = ScreenParts::label(ScreenParts::text(key), "font_new_21.fnt");
    label->setScale(kButtonTextScale);
    label->setPosition(size.width / 2, size.height / 2);
    item->addChild(label);
    return item;
}

} // namespace

bool RaceDialogLayer::init() {
    if (!Layer::init()) return false;
    setTouchPriority(ScreenParts::kModalTouchPriority);
    setTouchEnabled(true);
    initUI();
    return true;
}

bool RaceDialogLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

// Turns the first kLineBreaks backslash-n pairs into real line breaks; any later pair stays as its
// two characters, and so does a backslash at the very end. The extra step of the index skips the
// n, so the five characters of "ab\nc" come out as four.
std::string RaceDialogLayer::lines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    int breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (breaks < kLineBreaks && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++breaks;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void RaceDialogLayer::initUI() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    addChild(BlackBackLayer::create(kFadeArgument));
    engine::Sprite* panel = ScreenParts::picture("evaluate/eva_bg.png");
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel, 1, kPanelTag);
    const engine::Size box = panel->getContentSize();

    engine::LabelBMFont* text =
        ScreenParts::label(lines(ScreenParts::text("worldrace_des")), "font_new_101.fnt");
    text->setAlignment(engine::TextAlignment::Left);
    text->setLineBreakWithoutSpace(true);
    text->setWidth(box.width * kTextWidth);
    if (engine::Language::current() == engine::Language::Kind::English) text->setScale(kEnglishScale);
    // Centres the text between kTextFloor and the panel's top edge: a panel 400 high gives (400 -
    // 156) / 2 + 156 = 278.
    text->setPosition(box.width / 2 + kTextShift, (box.height - kTextFloor) / 2 + kTextFloor);
    panel->addChild(text, 0, kTextTag);

    engine::MenuItemImage* later = button(this, "evaluate/eva_later.png", "worldrace_cancel", kCancelTag);
    later->setPosition(0.0f, 0.0f);
    engine::MenuItemImage* now = button(this, "evaluate/eva_now.png", "worldrace_ok", kOkTag);
    // Both buttons are anchored at their lower left corner, so the first one's width is exactly
    // where the second begins.
    now->setPosition(later->getContentSize().width, 0.0f);
    engine::Menu* menu = engine::Menu::create({later, now});
    menu->setPosition(0, 0);
    menu->setTouchPriority(ScreenParts::kModalTouchPriority);
    panel->addChild(menu, 1, kMenuTag);
}

void RaceDialogLayer::doMenu(engine::Node* item) {
    // A second press during the tint would otherwise run the dialog's action twice.
    if (item->getNumberOfRunningActions() > 0) return;
    CommFunc::doBlackAnim(item, this, &RaceDialogLayer::menuCallback, nullptr, 0.0f);
}

void RaceDialogLayer::menuCallback(engine::Node* item) {
    // The subclass's action may take this layer off its parent; the extra reference keeps the
    // object alive until this call returns.
    engine::RefPtr<RaceDialogLayer> keep(this);
    if (item->getTag() == kOkTag) {
        onOk();
    } else {
        onCancel();
    }
}

} // namespace game
