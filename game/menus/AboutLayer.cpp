/*
 * Shows a modal text panel over a fade layer and takes it down again. create runs init, which
 * claims the touches and lets initSprite lay out the panel. A press on the button goes through
 * doMenu and its animation to menuCallback and from there to close; the back key goes to close
 * directly. Entering and leaving the stage keep the app state's bInAbout in step.
 */
#include "game/menus/AboutLayer.h"

#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/NotificationNames.h"
#include "game/kit/BlackBackLayer.h"
#include "game/kit/ScreenParts.h"

namespace game {

namespace {
constexpr float kFadeArgument = 3.0f;
constexpr const char* kCloseFile = "playerInfo/btn_close.png";
constexpr float kCloseInset = 0.4f; // of the button's size, from the panel's upper right corner
} // namespace

AboutLayer* AboutLayer::create() {
    auto* layer = new AboutLayer();
    return finishCreate(layer, layer->init());
}

bool AboutLayer::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchPriority(ScreenParts::kModalTouchPriority);
    setTouchEnabled(true);
    addChild(BlackBackLayer::create(kFadeArgument));
    initSprite();
    return true;
}

void AboutLayer::initSprite() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Sprite* panel = ScreenParts::picture("playerInfo/bg.png");
    panel->setPosition(window.width / 2, window.height / 2);
    addChild(panel);
    const engine::Size box = panel->getContentSize();

    engine::LabelBMFont* title = ScreenParts::label(ScreenParts::text("about"), "font_1.fnt");
    title->setPosition(box.width / 2, box.height - title->getContentSize().height);
    panel->addChild(title);

    engine::LabelBMFont* first = ScreenParts::label(ScreenParts::text("about1"), "font_2.fnt");
    first->setScale(kParagraphScale);
    first->setColor(ScreenParts::kPanelInk);
    first->setLineBreakWithoutSpace(true);
    first->setWidth(box.width - kWrapMargin);
    first->setPosition(box.width / 2, box.height / 2);
    panel->addChild(first);

    // Each following paragraph hangs from the left edge of the first, one gap below the one before.
    engine::LabelBMFont* above = first;
    // Content sizes are unscaled, so the scale has to be applied before halving: a paragraph 500
    // wide, centred at x 300, starts at 300 - 500 * 0.8 / 2 = 100.
    const float left = first->getPositionX() - first->getContentSize().width * kParagraphScale / 2;
    for (const char* key : {"about2", "about3"}) {
        engine::LabelBMFont* paragraph = ScreenParts::label(ScreenParts::text(key), "font_2.fnt");
        paragraph->setScale(kParagraphScale);
        paragraph->setColor(ScreenParts::kPanelInk);
        // Anchored at the left edge but at middle height: x is then the shared left edge, while y
        // is still a centre, as the spacing below assumes.
        paragraph->setAnchorPoint({0.0f, 0.5f});
        // From centre to centre, the step is half of each drawn height plus the gap: heights of
        // 100 and 50 put the lower centre 40 + 20 + 24 = 84 points down.
        const float y = above->getPositionY() - above->getContentSize().height * kParagraphScale / 2 -
                        paragraph->getContentSize().height * kParagraphScale / 2 - kParagraphGap;
        paragraph->setPosition(left, y);
        panel->addChild(paragraph);
        above = paragraph;
    }

    engine::MenuItemImage* close =
        engine::MenuItemImage::create(kCloseFile, kCloseFile, this, &AboutLayer::doMenu);
    const engine::Size button = close->getContentSize();
    // The centre lies 0.4 of the button's size inside the corner, so a tenth of the button hangs
    // over the panel's top and right edges.
    close->setPosition(box.width - kCloseInset * button.width, box.height - kCloseInset * button.height);
    close->setTag(kCloseTag);
    engine::Menu* menu = engine::Menu::createWithItem(close);
    menu->setTouchPriority(ScreenParts::kMenuTouchPriority);
    // With the menu at the origin, the button's position counts in the panel's own coordinates.
    menu->setPosition(0, 0);
    panel->addChild(menu, kCloseZ);
}

void AboutLayer::onEnter() {
    // Uses the nullable AppState::current() instead of ScreenParts::state(), which asserts, so the
    // layer can enter and leave the stage without an app state.
    if (AppState* state = AppState::current()) state->bInAbout = true;
    Layer::onEnter();
}

void AboutLayer::onExit() {
    if (AppState* state = AppState::current()) state->bInAbout = false;
    Layer::onExit();
}

bool AboutLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void AboutLayer::keyBackClicked() {
    close();
}

void AboutLayer::doMenu(engine::Node* item) {
    ScreenParts::playEffect(ScreenParts::kClickSound);
    CommFunc::doBlackAnim(item, this, &AboutLayer::menuCallback, nullptr, 0.0f);
}

void AboutLayer::menuCallback(engine::Node* item) {
    item->stopAllActions();
    if (item->getTag() == kCloseTag) close();
}

void AboutLayer::close() {
    // Removal may drop the last reference; the notification goes out after it, as the menu expects.
    engine::RefPtr<AboutLayer> keep(this);
    removeFromParentAndCleanup(true);
    engine::NotificationCenter::getInstance()->postNotification(notify::kExitAbout);
}

} // namespace game
