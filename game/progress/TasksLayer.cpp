/*
 * Builds the modal screen that shows how many challenge tasks are done, the current task with its
 * progress bar, and a switch for the task banners. init lays out the pictures from top to bottom,
 * each placed from the measured size of the one before, then adds the menu. The task fields of
 * AppState are read once, while building, so later progress does not appear on an open screen.
 * Presses pass from doMenu through a short animation to menuCallback, which closes the screen or
 * flips the stored switch that TaskChain consults at round end.
 */
#include "game/progress/TasksLayer.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/SettingsKeys.h"
#include "game/app/TaskTable.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/kit/ScreenParts.h"
#include "game/progress/TaskChain.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

constexpr const char* kBackFile = "common/btn_back_0.png";
constexpr const char* kSwitchFile = "tasks/btn_show.png";
constexpr float kTitleDrop = 4.8f;
constexpr float kDescriptionDrop = 48.0f;
constexpr float kDescriptionWidth = 933.6f;
constexpr float kPanelGap = 96.0f;
constexpr float kCaptionTop = 12.0f;
constexpr float kCounterDrop = 4.8f;
constexpr float kTextGap = 48.0f;
constexpr float kFrameBottom = 48.0f;
constexpr float kTextScale = 0.8f;
// Share of the lower panel's width that the task text may fill, which leaves a twentieth free on
// either side.
constexpr float kFitShare = 0.9f;
constexpr float kBackInsetX = 29.25f;
constexpr float kBackInsetY = 31.2f;
constexpr float kSwitchLift = 264.0f;
constexpr float kSwitchLabelScale = 0.8f;

} // namespace

TasksLayer* TasksLayer::create() {
    auto* layer = new TasksLayer();
    return finishCreate(layer, layer->init());
}

bool TasksLayer::init() {
    // Touch handling, pictures and menu are set up before bClickable turns true, so doMenu ignores
    // a press until the screen is complete. The opened event sent here is answered by the closed
    // event in onExit.
    if (!Layer::init()) return false;
    setTouchPriority(ScreenParts::kModalTouchPriority);
    setTouchEnabled(true);
    initSprite();
    initMenu();
    HostServices::get().doReactive(HostServices::kEventScreenOpened);
    bClickable = true;
    return true;
}

void TasksLayer::onExit() {
    Layer::onExit();
    HostServices::get().doReactive(HostServices::kEventScreenClosed);
}

// Claiming every touch keeps the screens below from reacting. The menu therefore needs its own
// priority, ahead of this layer's, or its buttons would get nothing.
bool TasksLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

// Gives the preferred scale by language and task kind; initSprite may still lower it to fit the
// room. Kinds with a fixed scale ignore both widths. An English kind not named in its branch goes
// straight to the fit at the end, not to the list for the other languages.
float TasksLayer::textScale(int kind, float textWidth, float panelWidth) {
    const CommFunc::Language language = CommFunc::getLanguage();
    if (language == CommFunc::Language::Chinese) return kTextScale;
    if (language == CommFunc::Language::English) {
        if (kind == TaskChain::kRounds || kind == TaskChain::kLevel) return 1.0f;
        if (kind == TaskChain::kPoints) return 0.9f;
    } else if (kind == TaskChain::kPoints || kind == TaskChain::kCoins || kind == TaskChain::kRounds ||
               kind == TaskChain::kLevel || kind == TaskChain::kDuelWins) {
        return 0.9f;
    }
    // A text 1200 wide in a panel 1000 wide gives 0.9 * 1000 / 1200 = 0.75. A short text can come
    // out above 1, and an empty one falls back to the fixed scale instead of dividing by 0.
    return textWidth > 0 ? kFitShare * panelWidth / textWidth : kTextScale;
}

float TasksLayer::progressPercent(int count, int total) {
    // A target of 0 or less is met whatever the count.
    if (total <= 0) return 100.0f;
    // 3 of 8 gives 37.5. Nothing is capped here, so a count past its target gives more than 100.
    return static_cast<float>(count) * 100.0f / static_cast<float>(total);
}

void TasksLayer::initSprite() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const AppState* state = AppState::current();
    const int index = state ? state->iTaskIndex : 0;
    // The index equals kTaskCount once the last task is done; there is then no current task to
    // number or measure.
    const bool allDone = index >= TaskTable::kTaskCount;

    engine::Sprite* backdrop = engine::Sprite::create();
    backdrop->setTextureRect({0, 0, window.width, window.height});
    backdrop->setColor({static_cast<std::uint8_t>(kBackgroundRed),
                        static_cast<std::uint8_t>(kBackgroundGreen),
                        static_cast<std::uint8_t>(kBackgroundBlue)});
    backdrop->setPosition(window.width / 2, window.height / 2);
    addChild(backdrop);

    engine::Sprite* bar = ScreenParts::picture("tasks/title_bg.png");
    const engine::Size barSize = bar->getContentSize();
    bar->setScale(window.width / GameApplication::kDesignWidth);
    bar->setPosition(window.width / 2, window.height - barSize.height / 2);
    addChild(bar, 0, kTitleBarTag);

    engine::LabelBMFont* title = ScreenParts::label(ScreenParts::text("title_challenge0"), "font_1.fnt");
    title->setPosition(window.width / 2, visible.height - title->getContentSize().height - kTitleDrop);
    addChild(title);

    engine::LabelBMFont* description =
        ScreenParts::label(ScreenParts::text("complete_challenge"), "font_10.fnt");
    // The width must be set before the height is read below: wrapping decides how many lines there
    // are, and the upper panel hangs from the last one.
    description->setWidth(kDescriptionWidth);
    description->setLineBreakWithoutSpace(true);
    description->setAnchorPoint({0.5f, 1.0f});
    // Height of the bar when stretched to the window's width: a 540 by 60 picture in a window 1080
    // wide gives 120. A picture without width counts as 0 high, which avoids a division by 0.
    const float barHeight = barSize.width > 0 ? barSize.height * window.width / barSize.width : 0.0f;
    description->setPosition(window.width / 2, window.height - barHeight - kDescriptionDrop);
    addChild(description);

    // Upper panel: how many tasks are done.
    engine::Sprite* upper = ScreenParts::picture("tasks/bg_up.png");
    const engine::Size upperSize = upper->getContentSize();
    upper->setPosition(window.width / 2, description->getPositionY() - description->getContentSize().height -
                                             upperSize.height / 2 - kPanelGap);
    addChild(upper);
    engine::LabelBMFont* doneCaption =
        ScreenParts::label(ScreenParts::text("completed_challenge"), "font_2.fnt");
    doneCaption->setPosition(upperSize.width / 2,
                             upperSize.height - doneCaption->getContentSize().height / 2 - kCaptionTop);
    upper->addChild(doneCaption);
    char counterText[32];
    // The index starts at 0, so it is also the number of finished tasks: while the eighth task
    // runs the counter begins with 007.
    std::snprintf(counterText, sizeof counterText, "%03d/%03d", index, TaskTable::kTaskCount);
    engine::LabelBMFont* counter = ScreenParts::label(counterText, "font_6.fnt");
    counter->setPosition(upperSize.width / 2, counter->getContentSize().height - kCounterDrop);
    upper->addChild(counter);

    // Lower panel: the current task and its progress.
    engine::Sprite* lower = ScreenParts::picture("tasks/bg_down.png");
    const engine::Size lowerSize = lower->getContentSize();
    lower->setPosition(window.width / 2,
                       upper->getPositionY() - upperSize.height / 2 - lowerSize.height / 2 - kPanelGap);
    addChild(lower);
    // Players count tasks from 1, hence index + 1. After the last task that number would lie
    // beyond the chain, so the plain title is used.
    const std::string taskTitle =
        allDone ? ScreenParts::text("title_challenge0")
                : TaskTable::formatCount(ScreenParts::text("title_challenge"), index + 1);
    engine::LabelBMFont* taskCaption = ScreenParts::label(taskTitle, "font_2.fnt");
    const float captionHeight = taskCaption->getContentSize().height;
    taskCaption->setPosition(lowerSize.width / 2, lowerSize.height - captionHeight / 2 - kCaptionTop);
    lower->addChild(taskCaption);

    const std::string taskText = state && !state->arrTaskText.empty() ? state->arrTaskText.front() : "";
    engine::LabelBMFont* text = ScreenParts::label(taskText, "font_2.fnt");
    text->setPosition(lowerSize.width / 2, taskCaption->getPositionY() - captionHeight / 2 -
                                               text->getContentSize().height / 2 - kTextGap);
    lower->addChild(text);

    engine::Sprite* frame = ScreenParts::picture("tasks/progress_bg.png");
    frame->setPosition(lowerSize.width / 2, frame->getContentSize().height / 2 + kFrameBottom);
    lower->addChild(frame);
    // The text grows about its centre, so its room is twice the nearer of its place under the caption's
    // header and the bar.
    const float roomUp = taskCaption->getPositionY() - captionHeight / 2 - kTextGap - text->getPositionY();
    const float roomDown = text->getPositionY() - frame->getPositionY() - frame->getContentSize().height / 2;
    // The smaller of the two scales wins. roomUp works out to half the text's unscaled height,
    // because the text was placed exactly that far under the gap, so the height allowed here never
    // exceeds the unscaled one.
    text->setScale(
        std::min(textScale(state ? state->iTaskType : 0, text->getContentSize().width, lowerSize.width),
                 ScreenParts::fitScale(text->getContentSize(), kFitShare * lowerSize.width,
                                       2 * std::min(roomUp, roomDown))));
    const int count = state ? state->iTaskCurCount : 0;
    ENGINE_LOG("============ taskcount %d", count);
    // A complete chain keeps only placeholder values for kind and target, so its bar is set full
    // without consulting them.
    const float percent = allDone ? 100.0f : progressPercent(count, state ? state->iTaskTotal : 0);
    if (engine::ProgressTimer* progress =
            engine::ProgressTimer::create(ScreenParts::picture("tasks/progress_full.png"))) {
        progress->setType(engine::ProgressTimer::Type::Bar);
        // Midpoint x 0 with a change rate along x only makes the bar grow from its left edge at
        // full height.
        progress->setMidpoint({0.0f, 1.0f});
        progress->setBarChangeRate({1.0f, 0.0f});
        progress->setPercentage(percent);
        progress->setPosition(frame->getPosition());
        lower->addChild(progress);
        char percentText[16];
        // Reading the value back from the timer keeps the text in step with the bar. The cast
        // drops the fraction, so 37.5 shows as 37% and 99.9 does not yet show as 100%.
        std::snprintf(percentText, sizeof percentText, "%d%%", static_cast<int>(progress->getPercentage()));
        engine::LabelBMFont* label = ScreenParts::label(percentText, "font_2.fnt");
        label->setPosition(progress->getPosition());
        lower->addChild(label);
    }
}

void TasksLayer::initMenu() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::MenuItemImage* back =
        engine::MenuItemImage::create(kBackFile, kBackFile, this, &TasksLayer::doMenu);
    const engine::Size backSize = back->getContentSize();
    back->setPosition(backSize.width / 2 + kBackInsetX, window.height - backSize.height / 2 - kBackInsetY);
    back->setTag(kBackTag);

    engine::MenuItemImage* toggle =
        engine::MenuItemImage::create(kSwitchFile, kSwitchFile, this, &TasksLayer::doMenu);
    toggle->setPosition(window.width / 2, toggle->getContentSize().height / 2 + kSwitchLift);
    toggle->setTag(kSwitchTag);

    engine::Menu* menu = engine::Menu::create({back, toggle});
    menu->setTouchPriority(ScreenParts::kMenuTouchPriority);
    // With the menu at the origin, item positions are also layer positions. The switch's label, a
    // child of the layer and not of the button, relies on this when it copies the button's
    // position.
    menu->setPosition(0, 0);
    addChild(menu);

    pSwitchLabel = ScreenParts::label("", "font_2.fnt");
    pSwitchLabel->setScale(kSwitchLabelScale);
    pSwitchLabel->setPosition(toggle->getPosition());
    addChild(pSwitchLabel);
    updateSwitchLabel();
}

// The text names what a press will do, not the present state: while banners are shown it offers to
// hide them. Call it after each change of the stored switch.
void TasksLayer::updateSwitchLabel() {
    pSwitchLabel->setString(
        ScreenParts::text(TaskChain::showsTips() ? "challenge_notshow" : "challenge_show"));
}

// The press acts only when the animation calls menuCallback. bClickable stays true meanwhile, so a
// further press can still be accepted.
void TasksLayer::doMenu(engine::Node* item) {
    if (!bClickable) return;
    ScreenParts::playEffect(ScreenParts::kClickSound);
    CommFunc::doBlackAnim(item, this, &TasksLayer::menuCallback, nullptr, 0.0f);
}

void TasksLayer::menuCallback(engine::Node* item) {
    if (item->getTag() == kBackTag) {
        // Two quick presses both reach here; only the first closes.
        if (!bClickable) return;
        bClickable = false;
        // Removal may drop the last reference to this layer while its own method is still running;
        // the local reference keeps it alive until the block ends.
        engine::RefPtr<TasksLayer> keep(this);
        removeFromParentAndCleanup(true);
    } else if (item->getTag() == kSwitchTag) {
        // The stored value is the only copy of the switch, so checkTasks sees the change at its
        // next completed task. Each press inverts it, and two presses restore it.
        UserDefault::saveBoolCf(SettingsKeys::KEY_SHOW_TASKTIPS, !TaskChain::showsTips());
        updateSwitchLabel();
    }
}

} // namespace game
