/*
 * Decides when to ask the player for a rating, shows the question and handles the answer.
 * countResultScreen keeps the stored counter and says whether a prompt is due; the layer itself
 * does not check this. Both buttons end in doMenu, which tells them apart by tag, and closeOn
 * takes the prompt off from outside. Each of these ways posts kEvaluateClick, so a listener hears
 * of it however the prompt was dealt with.
 */
#include "game/progress/EvaluateLayer.h"

#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "game/app/CommFunc.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/kit/BlackBackLayer.h"
#include "game/kit/ScreenParts.h"

namespace game {

namespace {

using Keys = SettingsKeys;

constexpr float kFadeArgument = 3.0f;
constexpr const char* kPanelFile = "evaluate/eva_bg.png";
constexpr const char* kLaterFile = "evaluate/eva_later.png";
constexpr const char* kNowFile = "evaluate/eva_now.png";
constexpr int kMessageLineBreaks = 4;
constexpr float kEnglishMessageScale = 0.86f;
constexpr float kWrapShare = 0.95f;
constexpr float kMessageShiftX = 4.5f;
constexpr float kButtonsHeight = 156.0f; // the message is centred in the panel above the buttons
constexpr float kButtonTextScale = 0.9f;
constexpr float kTintTime = 0.1f;
constexpr std::uint8_t kPressedGrey = 150;

// The first `count` literal backslash-n pairs of the text become line breaks.
std::string expandLineBreaks(const std::string& text, int count) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (int i = 0; i < count; ++i) {
        // The search is for two characters, a backslash and an n, so from moves on by 2. With
        // count 1, only the first pair is replaced and a later one stays as text.
        std::size_t at = text.find("\\n", from);
        if (at == std::string::npos) break;
        out.append(text, from, at - from);
        out += '\n';
        from = at + 2;
    }
    out.append(text, from, std::string::npos);
    return out;
}

engine::MenuItemImage* button(const char* file, const char* textKey, int tag, EvaluateLayer* target) {
    // One picture serves both states; a press shows through the tint in doMenu.
    engine::MenuItemImage* item = engine::MenuItemImage::create(file, file, target, &EvaluateLayer::doMenu);
    item->setAnchorPoint({0.0f, 0.0f});
    item->setTag(tag);
    engine::LabelBMFont* label = ScreenParts::label(ScreenParts::text(textKey), "font_2.fnt");
    label->setScale(kButtonTextScale);
    const engine::Size size = item->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    item->addChild(label);
    return item;
}

} // namespace

EvaluateLayer* EvaluateLayer::create() {
    auto* layer = new EvaluateLayer();
    return finishCreate(layer, layer->init());
}

bool EvaluateLayer::init() {
    if (!Layer::init()) return false;
    initUI();
    return true;
}

bool EvaluateLayer::countResultScreen() {
    const int count = UserDefault::getIntCfgByKey(Keys::USER_COUNT_FOR_ENTER_GAME, 0) + 1;
    // Saved before the checks, so a screen that fails one still counts, and the prompt can come on
    // the next screen that passes them.
    UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, count);
    if (count < kScreensBetweenPrompts) return false;
    if (UserDefault::getBoolCfgByKey(Keys::USER_KEY_HAS_EVALUTE, false)) return false;
    const int score = UserDefault::getIntCfgByKey(Keys::USER_KEY_SCORE, 0);
    const int best = UserDefault::getIntCfgByKey(Keys::USER_KEY_BEST, 0);
    // The score must be above kMinScore and at least the best: with a best of 40, a score of 39 is
    // refused.
    if (score <= kMinScore || score < best) return false;
    UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, 0);
    return true;
}

bool EvaluateLayer::closeOn(engine::Node* resultScreen) {
    // Covers a null screen and one without a prompt; no notification goes out then.
    if (resultScreen == nullptr || resultScreen->getChildByTag(kPromptTag) == nullptr) return false;
    resultScreen->removeChildByTag(kPromptTag, true);
    engine::NotificationCenter::getInstance()->postNotification(notify::kEvaluateClick);
    return true;
}

void EvaluateLayer::initUI() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    addChild(BlackBackLayer::create(kFadeArgument));

    engine::Sprite* panel = ScreenParts::picture(kPanelFile);
    panel->setPosition(window.width / 2, window.height / 2);
    addChild(panel, 0, kPanelTag);
    const engine::Size box = panel->getContentSize();

    engine::LabelBMFont* message = ScreenParts::label(
        expandLineBreaks(ScreenParts::text("evaluate_des"), kMessageLineBreaks), "font_10.fnt");
    if (CommFunc::getLanguage() == CommFunc::Language::English) message->setScale(kEnglishMessageScale);
    message->setLineBreakWithoutSpace(true);
    message->setWidth(kWrapShare * box.width);
    message->setAlignment(engine::TextAlignment::Left);
    // With a panel 600 high this gives 378, the middle of the space from 156 to 600.
    message->setPosition(box.width / 2 + kMessageShiftX, (box.height - kButtonsHeight) / 2 + kButtonsHeight);
    panel->addChild(message);

    engine::MenuItemImage* later = button(kLaterFile, "evaluate_later", kLaterTag, this);
    later->setPosition(0, 0);
    engine::MenuItemImage* now = button(kNowFile, "evaluate_instant", kNowTag, this);
    now->setPosition(later->getContentSize().width, 0);
    engine::Menu* menu = engine::Menu::create({later, now});
    menu->setTouchPriority(ScreenParts::kMenuTouchPriority);
    menu->setPosition(0, 0);
    // The menu and the message are children of the panel, so placeBelow has only the panel to
    // move.
    panel->addChild(menu, kMenuZOrder);
}

void EvaluateLayer::placeBelow(float top) {
    engine::Node* panel = getChildByTag(kPanelTag);
    const float half = panel->getContentSize().height / 2;
    // Moves the panel down only. One that is 600 high and stands at 480 ends at 780; with top 700
    // it goes to 400.
    if (panel->getPositionY() + half > top) panel->setPositionY(top - half);
}

void EvaluateLayer::doMenu(engine::Node* item) {
    // A tap during the button's 0.2 s tint is dropped, so one button does not act twice in quick
    // succession.
    if (item->getNumberOfRunningActions() > 0) return;
    item->runAction(
        engine::Sequence::create(engine::TintTo::create(kTintTime, kPressedGrey, kPressedGrey, kPressedGrey),
                                 engine::TintTo::create(kTintTime, 255, 255, 255), nullptr));
    if (item->getTag() == kNowTag) {
        // Saved before the host is called, so countResultScreen refuses further prompts whatever
        // comes of the event.
        UserDefault::saveBoolCf(Keys::USER_KEY_HAS_EVALUTE, true);
        HostServices::get().doReactive(HostServices::kEventRate);
    } else if (item->getTag() == kLaterTag) {
        CommFunc::isTheSameDay(Keys::YEAR_MONTH_DAY, true);
        UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, 0);
        // The removal may drop the last reference to this layer.
        engine::RefPtr<EvaluateLayer> keep(this);
        removeFromParentAndCleanup(true);
    }
    // After the later button, keep is gone by now and this layer may be too, so nothing from here
    // on may use a member or item.
    engine::NotificationCenter::getInstance()->postNotification(notify::kEvaluateClick);
}

} // namespace game
