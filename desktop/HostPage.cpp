/*
 * Builds and manages the page that stands over the running scene: a dimming layer, a centred
 * panel, and a menu on the panel that holds the buttons. No pointer to the open page is kept;
 * current() looks it up on the scene by tag, and show and closeCurrent rely on that lookup. A
 * derived page must get true from initPage before it calls addText or addButton, because both add
 * to the panel and menu created there.
 */
#include "desktop/HostPage.h"

#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace desktop {

namespace {
constexpr std::uint8_t kDimAlpha = 150;
constexpr engine::Color4B kPanelColour{28, 36, 56, 245};
constexpr float kTitleSize = 64.0f;
constexpr float kTitleInset = 90.0f;
constexpr float kButtonTextSize = 44.0f;
constexpr float kTextInset = 40.0f; // a text breaks into lines this far from the panel's sides

// The cap at 255 keeps a bright channel from wrapping round: the default fill (52, 120, 206)
// becomes (112, 180, 255), where an uncapped 266 would be cut to 10.
engine::Color4B lighter(engine::Color3B fill) {
    auto up = [](std::uint8_t c) { return static_cast<std::uint8_t>(std::min(255, c + 60)); };
    return {up(fill.r), up(fill.g), up(fill.b), 255};
}
} // namespace

HostPage* HostPage::current() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<HostPage*>(scene->getChildByTag(kTag)) : nullptr;
}

bool HostPage::show(HostPage* page) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || !page) return false;
    // The page being replaced is removed directly, so its onClosed does not run as it would
    // through close().
    if (HostPage* old = current()) old->removeFromParent();
    scene->addChild(page, kZOrder, kTag);
    return true;
}

bool HostPage::closeCurrent() {
    HostPage* page = current();
    if (!page) return false;
    page->close();
    return true;
}

void HostPage::close() {
    // The page may hold the last reference to what onClosed uses.
    engine::RefPtr<HostPage> keep(this);
    onClosed();
    removeFromParent();
}

// Claims the touch wherever it lands, so one on the dimmed area beside the panel does not reach
// the game.
bool HostPage::ccTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

bool HostPage::initPage(const std::string& title, float panelHeight) {
    if (!Layer::init()) return false;
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    addChild(engine::LayerColor::create({0, 0, 0, kDimAlpha}));

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    panel_ = engine::LayerColor::create(kPanelColour, kPanelWidth, panelHeight);
    panel_->setPosition((window.width - kPanelWidth) / 2, (window.height - panelHeight) / 2);
    addChild(panel_, 0, kPanelTag);

    menu_ = engine::Menu::create();
    menu_->setPosition(0, 0);
    // One lower than the page's own priority, so the buttons are offered a touch before the page
    // claims it.
    menu_->setTouchPriority(kTouchPriority - 1);
    panel_->addChild(menu_, 1, kMenuTag);

    // Comes last because addText needs panel_.
    addText(title, kTitleSize, kPanelWidth / 2, panelHeight - kTitleInset);
    return true;
}

engine::LabelTTF* HostPage::addText(const std::string& text, float size, float x, float y, float anchorX,
                                    engine::Color3B color) {
    engine::LabelTTF* label = engine::LabelTTF::create(text, "", size);
    // 920 - 2 * 40 = 840, whatever x and anchorX are.
    label->setWidth(kPanelWidth - 2 * kTextInset);
    label->setAnchorPoint({anchorX, 0.5f});
    label->setPosition(x, y);
    label->setColor(color);
    panel_->addChild(label);
    return label;
}

engine::MenuItem* HostPage::addButton(const std::string& text, float x, float y, float width, int tag,
                                      std::function<void()> action, engine::Color3B fill) {
    engine::LayerColor* normal =
        engine::LayerColor::create({fill.r, fill.g, fill.b, 255}, width, kButtonHeight);
    engine::LayerColor* pressed = engine::LayerColor::create(lighter(fill), width, kButtonHeight);
    engine::MenuItemSprite* button = engine::MenuItemSprite::create(
        normal, pressed, nullptr, [action = std::move(action)](engine::MenuItem*) { action(); });
    engine::LabelTTF* label = engine::LabelTTF::create(text, "", kButtonTextSize);
    label->setPosition(width / 2, kButtonHeight / 2);
    // The label is a child of the button, not of the normal picture, so it stays visible while the
    // pressed one shows.
    button->addChild(label, 1);
    button->setPosition(x, y);
    button->setTag(tag);
    menu_->addChild(button);
    return button;
}

} // namespace desktop
