/*
 * Builds the hero roster screen and keeps its coin count current while it is open. init loads the
 * sprite sheets, reads the stored coin count, lays out the fixed parts and the scroll view, then
 * fills that view with one card per roster row; the order matters, as later steps use what earlier
 * ones set. While the cards are built, heroes already earned through level or tasks are unlocked
 * and stored. After that the screen reacts to two notifications, one rereading the coins and one
 * opening the task screen, until the back button, the back key or a card closes it.
 */
#include "game/progress/HeroFamily.h"

#include "engine/data/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/HeroRoster.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/ScreenParts.h"
#include "game/progress/HeroSprite.h"
#include "game/progress/TasksLayer.h"

#include <string>

namespace game {

namespace {

using Keys = SettingsKeys;

constexpr engine::Color3B kBackdrop{162, 221, 249};
// The gap is applied on both sides of the centre line, so at a width of 1080 the left card ends at
// 520 and the right card starts at 560.
constexpr float kColumnGap = 20.0f; // from the centre line to a card, design points of 1080
constexpr float kRowGap = 25.0f;    // between card rows, design points of 1920

engine::LabelBMFont* fontLabel(const std::string& text, const char* font) {
    return engine::LabelBMFont::create(text, CommFunc::getLocalizableFont(font));
}

// A missing picture leaves an empty sprite, so the layout still has a node to place.
engine::Sprite* picture(const char* file) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

// The game scene loads these when it is built; a roster shown on its own needs them as well.
void loadSheets() {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithFile("herofamily/hero_f_img.plist");
    cache.addSpriteFramesWithFile("hero/hero_d.plist");
    for (int sheet = 2; sheet <= 5; ++sheet)
        cache.addSpriteFramesWithFile("hero/hero_d" + std::to_string(sheet) + ".plist");
    for (const HeroRoster::Row& row : HeroRoster::rows())
        cache.addSpriteFramesWithFile("hero/hero_" + std::to_string(row.hero) + ".plist");
}

// Unlocked as the roster sees it, storing the unlocks that the level or the task index already earned.
bool evaluateUnlock(const HeroRoster::Row& row, int level, int taskIndex) {
    // Hero 1 is open without a stored flag. Otherwise the stored flag decides first, so a hero
    // once unlocked stays unlocked whatever the level or task index says later.
    const std::string lockKey = Keys::heroLock(row.hero);
    if (row.hero == 1 || UserDefault::getBoolCfgByKey(lockKey.c_str(), false)) return true;
    // A level hero opens on reaching its number, a task hero only once the index has gone past it:
    // with a need of 5, level 5 is enough, but the task index must be 6. Coin heroes match neither
    // case, so they open only through the stored flag, which the purchase in HeroSprite sets.
    const bool earned = (row.type == HERO_TYPE_LEVEL && level >= row.need) ||
                        (row.type == HERO_TYPE_TASK && row.need < taskIndex);
    if (earned) UserDefault::saveBoolCf(lockKey.c_str(), true);
    return earned;
}

} // namespace

engine::Scene* HeroFamily::scene() {
    engine::Scene* scene = engine::Scene::create();
    // If the layer can't be created, the caller still gets a scene, just an empty one.
    if (HeroFamily* layer = HeroFamily::create()) scene->addChild(layer);
    return scene;
}

HeroFamily* HeroFamily::create() {
    auto* layer = new HeroFamily();
    return finishCreate(layer, layer->init());
}

// Observing starts before init has run, so the handlers can't count on the child nodes being
// there; updateBiaoNum checks its label for that reason.
HeroFamily::HeroFamily() {
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, &HeroFamily::updateBiaoNum, notify::kUpdateBiao);
    centre->addObserver(this, &HeroFamily::showTasks, notify::kShowTasks);
}

// The notification centre was given this object and its methods, so the registrations must end
// with the object or a later post would call into freed memory.
HeroFamily::~HeroFamily() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

bool HeroFamily::init() {
    if (!Layer::init()) return false;
    setTouchPriority(ScreenParts::kModalTouchPriority);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    // The sheets come first because the cards and the row height take their frames from the cache
    // by name. initData must precede initSprite, which prints the coin count, and initSprite must
    // precede initMenu, which fills the scroll view.
    loadSheets();
    initData();
    initSprite();
    initMenu();
    return true;
}

void HeroFamily::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(
        this, ScreenParts::kModalTouchPriority, false);
}

bool HeroFamily::ccTouchBegan(engine::Touch*, engine::Event*) {
    return false;
}

void HeroFamily::initData() {
    iCoinCount = UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0);
}

void HeroFamily::initSprite() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float W = window.width;
    const float H = window.height;
    const float ws = W / GameApplication::kDesignWidth;
    const float hs = H / GameApplication::kDesignHeight;

    engine::Sprite* backdrop = engine::Sprite::create();
    // The sprite has no picture; giving it a texture rectangle of window size and a colour makes
    // it a plain backdrop.
    backdrop->setTextureRect({0.0f, 0.0f, W, H});
    backdrop->setColor(kBackdrop);
    backdrop->setPosition(W / 2.0f, H / 2.0f);
    addChild(backdrop);

    engine::Sprite* bar = picture("common/title_bg.png");
    fTitleBarHeight = bar->getContentSize().height;
    fTitleBarY = H - fTitleBarHeight / 2.0f;
    bar->setScale(ws);
    bar->setPosition(W / 2.0f, fTitleBarY);

    engine::LabelBMFont* title = fontLabel(CommFunc::getLocalizable("hero_family")->text(), "font_1.fnt");
    title->setPosition(W / 2.0f, engine::Director::getInstance()->getVisibleSize().height -
                                     title->getContentSize().height - 4.8f);

    engine::Sprite* levelPlate = picture("common/num_bg.png");
    const engine::Size plate = levelPlate->getContentSize();
    // Both number plates share this height, so the level and the coins line up in one row on
    // either side of the centre line.
    const float plateY = fTitleBarY - fTitleBarHeight / 2.0f + plate.height / 2.0f + 48.0f * hs;
    levelPlate->setPosition(W / 2.0f - plate.width / 2.0f - 10.0f * ws, plateY);
    engine::LabelBMFont* level =
        fontLabel("Lv." + std::to_string(UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 1)), "font_2.fnt");
    level->setScale(0.8f);
    level->setPosition(levelPlate->getPosition());

    engine::Sprite* coinPlate = picture("common/num_bg.png");
    coinPlate->setPosition(W / 2.0f + plate.width / 2.0f + 10.0f * ws, plateY);
    pCoinLabel = fontLabel(std::to_string(iCoinCount), "font_2.fnt");
    pCoinLabel->setScale(0.8f);
    // Anchored at its left edge, the number grows to the right when updateBiaoNum sets a longer
    // one, and its start stays in place on the plate.
    pCoinLabel->setAnchorPoint({0.0f, 0.5f});
    pCoinLabel->setPosition(coinPlate->getPosition() + engine::Point{-plate.width / 2.0f + 20.0f * ws, 0.0f});
    engine::Sprite* coin = picture("common/sp_biao.png");
    coin->setScale(0.7f);
    coin->setAnchorPoint({1.0f, 0.5f});
    coin->setPosition(coinPlate->getPosition() + engine::Point{plate.width / 2.0f - 4.0f, 0.0f});

    // The view starts at the bottom of the screen, so its height is also its top edge, 30 scaled
    // points under the title bar. With a window of 1080 by 1920 and a bar 200 high, the bar's
    // centre is at 1820 and the view is 1820 - 100 - 30 = 1690 high.
    const float viewHeight = fTitleBarY - fTitleBarHeight * ws / 2.0f - 30.0f * ws;
    pScrollView = engine::ScrollView::create({W, viewHeight});
    pScrollView->setTouchPriority(ScreenParts::kModalTouchPriority);
    pScrollView->setDelegate(this);
    pScrollView->setPosition(0.0f, 0.0f);

    // The list goes under the title bar, which covers the cards scrolled up out of the view.
    addChild(pScrollView);
    addChild(bar, 0, kTitleBarTag);
    addChild(title);
    addChild(levelPlate);
    addChild(level);
    addChild(coinPlate);
    addChild(pCoinLabel);
    addChild(coin);
}

void HeroFamily::initMenu() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float W = window.width;
    const float H = window.height;

    engine::MenuItemImage* back = engine::MenuItemImage::create(
        "common/btn_back_0.png", "common/btn_back_0.png", this, &HeroFamily::doMenu);
    back->setTag(kBackButtonTag);
    const engine::Size button = back->getContentSize();
    back->setPosition(button.width / 2.0f + 29.25f, H - button.height / 2.0f - 31.2f);
    pMenu = engine::Menu::createWithItem(back);
    pMenu->setTouchPriority(ScreenParts::kMenuTouchPriority);
    pMenu->setPosition(0.0f, 0.0f);
    addChild(pMenu);

    const int level = UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 1);
    const AppState* app = AppState::current();
    // Without an app state the index is 0, so no task hero with a need of 0 or more is newly
    // unlocked; those already stored stay open.
    const int taskIndex = app != nullptr ? app->iTaskIndex : 0;

    // The unlocked card's frame sets the row height for all cards, locked ones included, so the
    // rows stay evenly spaced.
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(HeroSprite::kUnlockedFrame);
    const float cardHeight = frame != nullptr ? frame->getOriginalSize().height : 0.0f;
    const float pitch = cardHeight + kRowGap * H / GameApplication::kDesignHeight;
    // For example, cards 300 high in a window 1920 high give a pitch of 325 and, with 14 rows, a
    // content height of 4550.
    const float contentHeight = static_cast<float>(kRows) * pitch;
    const float offset = kColumnGap * W / GameApplication::kDesignWidth;
    engine::Node* container = pScrollView->getContainer();
    pScrollView->setContentSize({W, contentHeight});

    int p = 0;
    for (const HeroRoster::Row& row : HeroRoster::rows()) {
        // The unlock is settled before the card is made, because the card takes its locked state
        // as an argument and draws itself from it.
        const bool unlocked = evaluateUnlock(row, level, taskIndex);
        HeroSprite* card = HeroSprite::create(p, !unlocked, row.type, row.need);
        if (card != nullptr) {
            // Even positions go left and odd ones right: position 5 is the right card of row 2.
            // Heights count down from the top of the content, so with a pitch of 325 and a height
            // of 4550 row 0 is centred at 4387.5.
            const int cardRow = p / 2; // two cards a row
            if (p % 2 == 1) {
                card->setAnchorPoint({0.0f, 0.5f});
                card->setPosition(W / 2.0f + offset,
                                  contentHeight - pitch * (static_cast<float>(cardRow) + 0.5f));
            } else {
                card->setAnchorPoint({1.0f, 0.5f});
                card->setPosition(W / 2.0f - offset,
                                  contentHeight - pitch * (static_cast<float>(cardRow) + 0.5f));
            }
            // The tag is the roster position, which is how getCard finds the card again.
            container->addChild(card, 0, p);
        }
        // The position advances even when a card could not be made, so the cards after it keep the
        // slot and tag of their roster row.
        ++p;
    }
    // Shifts the content so that its top meets the top of the view: a view of 1690 over a content
    // of 4550 needs an offset of -2860. An offset of 0 would show the last rows first.
    pScrollView->setContentOffset({0.0f, pScrollView->getViewSize().height - contentHeight});
}

// The result is null when no card carries that tag.
HeroSprite* HeroFamily::getCard(int row) const {
    return dynamic_cast<HeroSprite*>(pScrollView->getContainer()->getChildByTag(row));
}

void HeroFamily::doMenu(engine::Node* item) {
    ScreenParts::playEffect(ScreenParts::kClickSound);
    if (item != nullptr && item->getTag() == kBackButtonTag) close();
}

void HeroFamily::keyBackClicked() {
    close();
}

void HeroFamily::close() {
    // The back button, the back key and a card's choice can all arrive here. A second pop would
    // take away the scene underneath as well, so the flag is set before the first one and is not
    // reset.
    if (bClosing) return;
    bClosing = true;
    engine::Director::getInstance()->popScene();
}

void HeroFamily::showTasks(engine::Ref*) {
    if (TasksLayer* tasks = TasksLayer::create()) addChild(tasks, kTasksZOrder);
}

void HeroFamily::updateBiaoNum(engine::Ref*) {
    // The count is read from the store, not from the notification, so whoever posts it must save
    // the new amount first.
    iCoinCount = UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0);
    if (pCoinLabel != nullptr) pCoinLabel->setString(std::to_string(iCoinCount));
}

} // namespace game
