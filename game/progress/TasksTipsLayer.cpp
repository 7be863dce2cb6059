/*
 * Builds one banner as a child of the layer and plays it once the layer enters the stage. create
 * runs initBanner, which places the caption, the wrapped task text and, for a finished task, the
 * tick, then leaves the banner at opacity 0. onEnter starts the movement and fades, and the last
 * step of that sequence calls finish, which removes banner and layer. pBanner links the stages: it
 * is set while building and goes null in finish, so a later entry shows nothing.
 */
#include "game/progress/TasksTipsLayer.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/TaskTable.h"
#include "game/kit/ScreenParts.h"
#include "game/progress/TaskChain.h"

#include <algorithm>

namespace game {

namespace {

constexpr const char* kNewBannerFile = "tasks/vs_target_com_notpopup.png";
constexpr const char* kDoneBannerFile = "tasks/vs_target_com_popup.png";
constexpr const char* kTickFile = "tasks/vs_popup_right.png";
// The caption offsets count down from the banner's top edge; kNewTextBottom and kTickBottom count
// up from its bottom edge.
constexpr float kNewCaptionTop = 12.0f;
constexpr float kDoneCaptionTop = 16.8f;
constexpr float kNewTextBottom = 48.0f;
constexpr float kTickBottom = 36.0f;
constexpr float kTextOverTick = 24.0f;
constexpr float kFitShare = 0.8f;
constexpr float kWrapShare = 0.95f;

// A null state or an empty list gives empty text, since front() on an empty list is undefined; the
// banner is still built.
std::string currentTaskText() {
    const AppState* state = AppState::current();
    if (!state || state->arrTaskText.empty()) return {};
    return state->arrTaskText.front();
}

} // namespace

// The unnamed second parameter is ignored. initBanner runs first, as an argument, so finishCreate
// receives the layer together with the outcome of building it.
TasksTipsLayer* TasksTipsLayer::create(int index, int, int kind, bool isNew) {
    auto* layer = new TasksTipsLayer();
    return finishCreate(layer, layer->initBanner(index, kind, isNew));
}

// For the kinds without a fixed scale, a text 800 wide on a banner 600 wide gets 0.8 * 600 / 800 =
// 0.6. A narrow text can come out above 1, which initBanner then caps. Zero width gives 1 instead
// of a division by zero.
float TasksTipsLayer::textScale(int kind, float textWidth, float bannerWidth) {
    if (CommFunc::getLanguage() == CommFunc::Language::Chinese) return 1.0f;
    if (kind == TaskChain::kRounds || kind == TaskChain::kLevel) return 1.1f;
    if (kind == TaskChain::kPoints) return 0.9f;
    return textWidth > 0 ? kFitShare * bannerWidth / textWidth : 1.0f;
}

bool TasksTipsLayer::initBanner(int index, int kind, bool isNew) {
    if (!Layer::init()) return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    pBanner = ScreenParts::picture(isNew ? kNewBannerFile : kDoneBannerFile);
    pBanner->setPosition(window.width / 2, window.height * 2 / 5);
    // Cascading carries the banner's opacity to caption, text and tick, so one fade on the banner
    // covers them all.
    pBanner->setCascadeOpacityEnabled(true);
    addChild(pBanner, 0, isNew ? kNewBannerTag : kDoneBannerTag);
    const engine::Size box = pBanner->getContentSize();

    std::string title = TaskTable::formatCount(ScreenParts::text("title_challenge"), index + 1);
    engine::LabelBMFont* caption = ScreenParts::label(title, "font_2.fnt");
    const float captionTop = isNew ? kNewCaptionTop : kDoneCaptionTop;
    caption->setPosition(box.width / 2, box.height - caption->getContentSize().height / 2 - captionTop);
    pBanner->addChild(caption);

    engine::LabelBMFont* text = ScreenParts::label(currentTaskText(), "font_10.fnt");
    text->setLineBreakWithoutSpace(true);
    text->setWidth(kWrapShare * box.width);
    // Read after the wrap width is set, because wrapping decides the number of lines and so the
    // height.
    const float textHeight = text->getContentSize().height;
    // The caption's band reaches a little below the caption.
    const float captionBottom =
        caption->getPositionY() - caption->getContentSize().height / 2 - kTextOverTick;
    float floor = 0.0f; // what the text must stay above
    if (isNew) {
        text->setPosition(box.width / 2, textHeight + kNewTextBottom);
    } else {
        engine::Sprite* tick = ScreenParts::picture(kTickFile);
        const float tickHeight = tick->getContentSize().height;
        tick->setPosition(box.width / 2, tickHeight / 2 + kTickBottom);
        pBanner->addChild(tick);
        // With a tick 40 high, its top is at 36 + 40 = 76, and a text 30 high is centred at 76 +
        // 15 + 24 = 115.
        text->setPosition(box.width / 2,
                          tick->getPositionY() + tickHeight / 2 + textHeight / 2 + kTextOverTick);
        floor = tick->getPositionY() + tickHeight / 2;
    }
    // Scaled about its centre, the text keeps between the floor and the caption, within the wrap width.
    const float room = 2 * std::min(captionBottom - text->getPositionY(), text->getPositionY() - floor);
    // The smaller scale wins, so a kind's fixed 1.1 still yields to the fit. Room is twice the
    // shorter distance from the text's centre: centre 115, floor 76 and caption limit 150 give 2 *
    // min(35, 39) = 70.
    text->setScale(std::min(textScale(kind, text->getContentSize().width, box.width),
                            ScreenParts::fitScale(text->getContentSize(), kWrapShare * box.width, room)));
    pBanner->addChild(text);
    pBanner->setOpacity(0);
    return true;
}

void TasksTipsLayer::onEnter() {
    Layer::onEnter();
    if (pBanner == nullptr) return; // shown once already
    // For a window 1000 high the banner starts at 400, holds at 600 and ends at 800.
    const float rise = engine::Director::getInstance()->getWinSize().height / 5;
    pBanner->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::MoveBy::create(kMoveTime, {0, rise}),
                                                       engine::FadeIn::create(kMoveTime)),
                                 engine::DelayTime::create(kHoldTime),
                                 engine::Spawn::create(engine::MoveBy::create(kMoveTime, {0, rise}),
                                                       engine::FadeOut::create(kMoveTime)),
                                 engine::CallFunc::create(this, &TasksTipsLayer::finish), nullptr));
}

void TasksTipsLayer::finish() {
    // The removal may drop the last reference while the banner's action is still being run.
    engine::RefPtr<TasksTipsLayer> keep(this);
    pBanner->removeAllChildren();
    removeChild(pBanner, true);
    // Cleared before the layer leaves its parent, so onEnter can tell that the show is over.
    pBanner = nullptr;
    removeFromParentAndCleanup(true);
}

} // namespace game
