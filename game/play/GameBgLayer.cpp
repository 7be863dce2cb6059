/*
 * Draws the game scene's scrolling background and owns the wall and spring layers, to which it
 * passes on each reset, move and end of game. Two copies of a far picture and two of a near strip
 * lie side by side; moveBg schedules updateMove, which shifts all four and sends a copy that has
 * left the screen to the other end. reset swaps the pictures when the theme changes and then
 * unloads the old theme's. For the tutorial, changeData lays a plain screen over the hidden
 * background, kHelpPlayable unlocks its start button, and exitHelp takes it down.
 */
#include "game/play/GameBgLayer.h"

#include "engine/actions/Animate.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Random.h"
#include "engine/data/Value.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FrameThread.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/BMFontConfiguration.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/ScreenParts.h"
#include "game/play/Fire.h"
#include "game/play/Spring.h"
#include "game/play/SpringLayer.h"
#include "game/play/Wall.h"
#include "game/play/WallLayer.h"
#include "game/resources/SoundManager.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace game {

namespace {

// Draw order from back to front: far pictures 0, walls 1, near strips and tutorial bars 10,
// springs 30, tutorial menu 100. The near strips therefore cover the walls' lower ends, while the
// springs stay in front of both.
constexpr int kWallLayerZ = 1;
constexpr int kSpringLayerZ = 30;
constexpr int kFarZ = 0;
constexpr int kNearZ = 10;
constexpr int kHelpMenuZ = 100;
constexpr int kExtraThemeSlot = 2;
constexpr int kExtraTheme = kExtraThemeSlot + 1;
constexpr const char* kExtraPicture = "bg/bg_index_2_1.png";
// The scroll: half the visible width in 40ths, one step per frame.
constexpr float kScrollInterval = 0.01f;
// Each step is 0.0125 of the visible width: at 1080 points wide that is 13.5 points, and 40 steps
// make 540.
constexpr float kScrollShare = 0.5f / 40.0f;

// Bubbles: x in 20 .. W - 21; heights in design points of the strip, scaled as the game always has.
constexpr int kBubbleMargin = 20;
constexpr unsigned kBubbleHeights = 90;
constexpr unsigned kBubbleLowest = 60;
constexpr float kBubbleLaterScale = GameApplication::kDesignHeight / 800.0f;
constexpr int kBubbleFrames = 14;
constexpr float kBubbleFrameDelay = 0.08f;

constexpr engine::Color3B kHelpGrey{100, 100, 100};
constexpr float kHelpTopBar = 200.0f;
constexpr float kHelpBottomBar = 300.0f;
constexpr float kHelpStartY = 140.0f;
constexpr float kHelpTitleScale = 1.2f;
constexpr const char* kHelpFont = "font_2.fnt";
// Texts made once: leaving the tutorial lets these go without making them anew.
const std::string kStartButton = "playerInfo/btn_play.png";
const std::string kHelpSprings = "spring/springs0.png";

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}

engine::Size winSize() {
    return engine::Director::getInstance()->getWinSize();
}

float pictureScale() {
    return winSize().height / GameApplication::kDesignHeight;
}

// Theme 1 gives slot 0. Unlike Fire::themeSlot this does not clamp, so a table lookup has to check
// the range itself, as playThemeMusic does.
int themeSlot() {
    return ScreenParts::state().iThemeIndex - 1;
}

std::string farPicture(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "bg/bg_index_%d.png", slot);
    return name;
}

std::string nearPicture(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "bg/bg_index_%d_0.png", slot);
    return name;
}

// A missing picture gives an empty sprite, so the field still stands.
engine::Sprite* pictureOrEmpty(const std::string& file) {
    if (engine::Sprite* sprite = engine::Sprite::create(file)) return sprite;
    return engine::Sprite::create();
}

engine::Sprite* blank(const engine::Size& size, const engine::Color3B& color) {
    engine::Sprite* sprite = engine::Sprite::create();
    sprite->setTextureRect(engine::Rect({}, size));
    sprite->setColor(color);
    return sprite;
}

float scaledWidth(const engine::Node* node) {
    return node->getContentSize().width * pictureScale();
}

// For a width of 1080 the span is 1040, so x runs from 20 to 1059. The height runs from 60 to 149
// before heightScale. The point is in the strip's own space, since bubbles are children of a
// strip.
engine::Point bubblePosition(float heightScale) {
    const unsigned span = static_cast<unsigned>(std::floor(visibleSize().width)) - 2 * kBubbleMargin;
    const unsigned x = engine::Random::random() % span + kBubbleMargin;
    const unsigned y = engine::Random::random() % kBubbleHeights + kBubbleLowest;
    return {static_cast<float>(x), static_cast<float>(y) * heightScale};
}

} // namespace

GameBgLayer* GameBgLayer::create() {
    auto* layer = new GameBgLayer();
    return finishCreate(layer, layer->init());
}

GameBgLayer::~GameBgLayer() {
    // Pairs with addObserver in init, so that a later notification does not reach a destroyed
    // layer.
    engine::NotificationCenter::getInstance()->removeObserver(this, notify::kHelpPlayable);
}

bool GameBgLayer::init() {
    if (!Layer::init()) return false;
    engine::NotificationCenter::getInstance()->addObserver(this, &GameBgLayer::listenPlayable,
                                                           notify::kHelpPlayable);
    setKeypadEnabled(true);
    bBgMoving = false;
    initSprite();
    // After the frame that shows the menu, whose own pictures go first.
    if (UserDefault::getBoolCfgByKey(SettingsKeys::TAG_NEED_HELP, false))
        engine::FrameThread::post(&prefetchHelp);
    // The other methods use both layers without a null check, so init must fail when either could
    // not be made.
    return pWallLayer != nullptr && pSpringLayer != nullptr;
}

void GameBgLayer::initSprite() {
    initBg();
    pWallLayer = WallLayer::create();
    if (pWallLayer != nullptr) addChild(pWallLayer, kWallLayerZ, kWallLayerTag);
    pSpringLayer = SpringLayer::create();
    if (pSpringLayer != nullptr) addChild(pSpringLayer, kSpringLayerZ, kSpringLayerTag);
}

// The cast is unchecked: the tag must belong to a sprite. The result is null when no child has the
// tag.
engine::Sprite* GameBgLayer::sprite(int tag) const {
    return static_cast<engine::Sprite*>(getChildByTag(tag));
}

// This picture stands still: updateMove shifts only the four far and near copies.
void GameBgLayer::addExtraPicture() {
    engine::Sprite* extra = pictureOrEmpty(kExtraPicture);
    extra->setScale(pictureScale());
    extra->setPosition(scaledWidth(extra) * 0.5f,
                       visibleSize().height - extra->getContentSize().height * 0.5f);
    addChild(extra, kFarZ, kExtraTag);
}

// The anchors sit on the left edge, so a copy's x is where it begins. With a picture 2000 points
// wide and a scale of 0.5, a starts at 0 and b at 1000.
void GameBgLayer::initBg() {
    const int slot = themeSlot();
    nameThemePictures(slot);
    const float scale = pictureScale();
    engine::Sprite* a = pictureOrEmpty(strFarPicture);
    engine::Sprite* b = pictureOrEmpty(strFarPicture);
    for (engine::Sprite* far : {a, b}) {
        far->setAnchorPoint({0.0f, 1.0f});
        far->setScale(scale);
    }
    a->setPosition(0.0f, winSize().height);
    b->setPosition(a->getPosition() + engine::Point{scaledWidth(a), 0.0f});
    addChild(a, kFarZ, kFarATag);
    addChild(b, kFarZ, kFarBTag);
    if (slot == kExtraThemeSlot) addExtraPicture();

    engine::Sprite* c = pictureOrEmpty(strNearPicture);
    engine::Sprite* d = pictureOrEmpty(strNearPicture);
    for (engine::Sprite* strip : {c, d}) {
        strip->setAnchorPoint({0.0f, 0.0f});
        strip->setScale(scale);
    }
    c->setPosition(0.0f, 0.0f);
    // d takes its x from b rather than from c's width, because updateMove moves a with c and b
    // with d as pairs, spaced by the far picture.
    d->setPosition(b->getPositionX(), 0.0f);
    addChild(c, kNearZ, kNearCTag);
    addChild(d, kNearZ, kNearDTag);

    playThemeMusic();
    createPaopao();
    // Remembered so that reset knows which theme's pictures to unload once another theme is up.
    iPicturesTheme = ScreenParts::state().iThemeIndex;
}

void GameBgLayer::playThemeMusic() {
    const int slot = themeSlot();
    // A slot outside the table plays the first track.
    const std::size_t index = slot >= 0 && slot < static_cast<int>(SoundManager::MUSIC_FILES.size())
                                  ? static_cast<std::size_t>(slot)
                                  : 0;
    if (SoundManager* manager = ScreenParts::sound()) manager->playBgMusic(SoundManager::MUSIC_FILES[index]);
}

// The names are kept with their slot, so a reset within the same theme builds no strings. The
// three members must change together.
void GameBgLayer::nameThemePictures(int slot) {
    iNamedSlot = slot;
    strFarPicture = farPicture(slot);
    strNearPicture = nearPicture(slot);
}

// Undoes the scrolling: a and c go back to the left edge, b and d one far picture's scaled width
// to the right.
void GameBgLayer::placeCopies() {
    engine::Sprite* a = sprite(kFarATag);
    engine::Sprite* b = sprite(kFarBTag);
    a->setPosition(0.0f, winSize().height);
    b->setPosition(a->getPosition() + engine::Point{scaledWidth(a), 0.0f});
    sprite(kNearCTag)->setPosition(a->getPositionX(), 0.0f);
    sprite(kNearDTag)->setPosition(b->getPositionX(), 0.0f);
}

void GameBgLayer::setBackgroundVisible(bool visible) {
    for (const int tag : {kFarATag, kFarBTag, kNearCTag, kNearDTag})
        sprite(tag)->setVisible(visible);
}

// The same list serves prefetchTheme and the unloading in reset, so a picture added here is both
// fetched and let go. Theme 3 gives bg/bg_index_2.png, bg/bg_index_2_0.png, wall/zhulin0.png,
// spring/springs3.png and the extra picture; a theme out of range gives theme 1's list.
std::vector<std::string> GameBgLayer::themePictures(int themeIndex) {
    const int slot = Fire::themeSlot(themeIndex);
    // The springs' page is numbered by the theme.
    std::vector<std::string> pictures = {farPicture(slot), nearPicture(slot),
                                         std::string("wall/") +
                                             Fire::ARMATURE_NAMES[static_cast<std::size_t>(slot)] + "0.png",
                                         "spring/springs" + std::to_string(slot + 1) + ".png"};
    if (slot == kExtraThemeSlot) pictures.emplace_back(kExtraPicture);
    return pictures;
}

void GameBgLayer::prefetchTheme(int themeIndex) {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    for (const std::string& picture : themePictures(themeIndex))
        cache.prefetch(picture);
}

void GameBgLayer::prefetchHelp() {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    cache.prefetch(kHelpSprings);
    cache.prefetch(kStartButton);
    // If the font cannot be loaded its pages are skipped, and the two pictures above are still
    // fetched.
    if (auto config = engine::BMFontConfiguration::load(CommFunc::getLocalizableFont(kHelpFont))) {
        for (const std::string& page : config->getPagePaths()) {
            if (!page.empty()) cache.prefetch(page);
        }
    }
}

void GameBgLayer::reset() {
    const int slot = themeSlot();
    // During the tutorial the pictures stay as showHelpBg left them, hidden behind its backdrop.
    if (!ScreenParts::state().bInHelp) setBackgroundVisible(true);
    placeCopies();

    // Read once, before either change, so the two tests below both judge the state at entry. The
    // extra picture belongs to theme 3 alone, which is slot 2.
    const bool hasExtra = getChildByTag(kExtraTag) != nullptr;
    if (!hasExtra && ScreenParts::state().iThemeIndex == kExtraTheme) addExtraPicture();
    if (hasExtra && slot != kExtraThemeSlot) removeChildByTag(kExtraTag, true);

    engine::TextureCache& cache = engine::TextureCache::getInstance();
    const auto retexture = [&cache](engine::Sprite* target, const std::string& file) {
        engine::Texture* texture = cache.addImage(file);
        target->setTexture(texture);
        // The rectangle follows the picture, so a theme with other sizes shows whole.
        target->setTextureRect(texture ? engine::Rect({}, texture->getContentSize()) : engine::Rect());
    };
    if (slot != iNamedSlot) nameThemePictures(slot);
    retexture(sprite(kFarATag), strFarPicture);
    retexture(sprite(kFarBTag), strFarPicture);
    retexture(sprite(kNearCTag), strNearPicture);
    retexture(sprite(kNearDTag), strNearPicture);

    // The bubbles depend on the theme and are children of the near strips, which outlive a reset,
    // so the old ones must be taken off before new ones are added.
    removePaopao();
    createPaopao();
    pWallLayer->reset();
    pSpringLayer->reset();
    playThemeMusic();
    // The last theme's pictures are drawn no more: a round in it later prefetches them again.
    const int theme = ScreenParts::state().iThemeIndex;
    // This comes last, when the four pictures have their new textures and both layers have been
    // reset. Going from theme 3 to theme 2 unloads the five pictures of theme 3; playing the same
    // theme again unloads nothing.
    if (iPicturesTheme != 0 && iPicturesTheme != theme) {
        for (const std::string& picture : themePictures(iPicturesTheme))
            cache.unloadImage(picture);
    }
    iPicturesTheme = theme;
}

// bInHelp must be set before this call, since it decides whether the tutorial screen is laid over
// the field.
void GameBgLayer::changeData() {
    pWallLayer->reset();
    pSpringLayer->changeData();
    if (ScreenParts::state().bInHelp) showHelpBg();
}

void GameBgLayer::changeDataForMode() {
    pWallLayer->reset();
    pSpringLayer->changeDataForMode();
}

// Starts one crossing: background, walls and springs set off in the same call, so they begin
// together.
void GameBgLayer::move() {
    moveBg();
    pWallLayer->move();
    pSpringLayer->move();
}

void GameBgLayer::moveBg() {
    bBgMoving = true;
    // The repeat count leaves out the first run, so kScrollSteps - 1 repeats make kScrollSteps
    // steps in all.
    schedule(&GameBgLayer::updateMove, kScrollInterval, kScrollSteps - 1, 0.0f);
}

// The elapsed time is ignored: the distance depends only on the number of steps, so a crossing
// covers the same share of the width at any frame rate.
void GameBgLayer::updateMove(float /*dt*/) {
    const engine::Point step{-visibleSize().width * kScrollShare, 0.0f};
    for (const int tag : {kFarATag, kFarBTag, kNearCTag, kNearDTag}) {
        engine::Node* node = getChildByTag(tag);
        node->setPosition(node->getPosition() + step);
    }
    engine::Sprite* a = sprite(kFarATag);
    engine::Sprite* b = sprite(kFarBTag);
    // A copy whose right edge has reached the left side of the screen jumps behind the other one,
    // and its near strip follows. With a scaled width of 1100 and steps of 13.5, a reaches -1107
    // as b reaches -7, so a goes to 1093. Taking the place from the other copy, not from a fixed
    // x, keeps the overshoot from opening a gap.
    if (a->getPositionX() <= -scaledWidth(a)) {
        a->setPosition(b->getPosition() + engine::Point{scaledWidth(b), 0.0f});
        sprite(kNearCTag)->setPosition(a->getPositionX(), 0.0f);
    } else if (b->getPositionX() <= -scaledWidth(b)) {
        b->setPosition(a->getPosition() + engine::Point{scaledWidth(a), 0.0f});
        sprite(kNearDTag)->setPosition(b->getPositionX(), 0.0f);
    }
}

void GameBgLayer::endGame() {
    // The flag is not cleared when the steps run out, so it means that a scroll was started since
    // the last endGame, not that one is still running.
    if (bBgMoving) {
        bBgMoving = false;
        unschedule(&GameBgLayer::updateMove);
    }
    sprite(kFarATag)->stopAllActions();
    sprite(kFarBTag)->stopAllActions();
    pWallLayer->endGame();
    pSpringLayer->endGame();
}

Wall* GameBgLayer::getCurWall() const {
    return pWallLayer->getCurWall();
}

Spring* GameBgLayer::getCurSpring() const {
    return pSpringLayer->getCurSpring();
}

void GameBgLayer::removeCoin() {
    pWallLayer->removeCoin();
}

// The spring layer itself is not hidden: only its second spring is switched, and only when there
// is one.
void GameBgLayer::setLayersVisible(bool b) {
    pWallLayer->setVisible(b);
    if (Spring* next = pSpringLayer->getSecondSpring()) next->setVisible(b);
}

void GameBgLayer::createPaopao() {
    const int theme = ScreenParts::state().iThemeIndex;
    // Only themes 2 and 3 have bubbles, with frames named after the theme number, not the slot:
    // paopao2 and paopao3.
    if (theme != 2 && theme != 3) return;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "paopao%d", theme);
    const float firstScale = winSize().height / GameApplication::kDesignHeight;
    for (const int stripTag : {kNearCTag, kNearDTag}) {
        engine::Node* strip = getChildByTag(stripTag);
        for (int i = 0; i < kBubblesPerStrip; ++i) {
            engine::Sprite* bubble = engine::Sprite::create();
            bubble->setPosition(bubblePosition(firstScale));
            strip->addChild(bubble, 0, kFirstBubbleTag + i);
            // Each bubble keeps its own start delay, drawn once.
            const float delay = engine::Random::random01();
            // The delay is part of the repeated sequence, so it also separates one showing from
            // the next. With a delay of 0.5 and 14 frames of 0.08 seconds, a round takes about
            // 1.62 seconds. updatePaopao closes each round by hiding and moving the bubble, so it
            // is never seen to jump.
            bubble->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::DelayTime::create(delay), engine::CallFuncN::create(this, &GameBgLayer::visibleCall),
                CommFunc::createAnimate(prefix, kBubbleFrames, kBubbleFrameDelay, false),
                engine::CallFuncN::create(this, &GameBgLayer::updatePaopao))));
        }
    }
}

void GameBgLayer::removePaopao() {
    engine::Node* c = getChildByTag(kNearCTag);
    engine::Node* d = getChildByTag(kNearDTag);
    for (int i = 0; i < kBubblesPerStrip; ++i) {
        const int tag = kFirstBubbleTag + i;
        // Bubbles are made in pairs with equal tags on both strips, so c answers for d as well.
        // The test looks at the children and not at the theme, because in reset the theme may
        // already be the next one.
        if (c->getChildByTag(tag) == nullptr) return;
        c->removeChildByTag(tag, true);
        d->removeChildByTag(tag, true);
    }
}

// Undoes the hiding done by updatePaopao once the delay is over.
void GameBgLayer::visibleCall(engine::Node* node) {
    node->setVisible(true);
}

void GameBgLayer::updatePaopao(engine::Node* node) {
    node->setVisible(false);
    node->setPosition(bubblePosition(kBubbleLaterScale));
    // The scale is one of 0.3, 0.4 and so on up to 0.8; a bubble's first showing comes before this
    // and has its full size.
    node->setScale(static_cast<float>(engine::Random::random() % 6 + 3) / 10.0f);
}

void GameBgLayer::showHelpBg() {
    setBackgroundVisible(false);
    const engine::Size win = winSize();

    engine::Sprite* backdrop = blank(win, engine::Color3B::white());
    backdrop->setPosition(win.width / 2, win.height / 2);
    // At depth 0 the backdrop lies behind the walls, which stay visible in front of it.
    addChild(backdrop, 0, kHelpBackdropTag);

    const std::string font = CommFunc::getLocalizableFont(kHelpFont);
    const float topHeight = win.height * kHelpTopBar / GameApplication::kDesignHeight;
    engine::Sprite* top = blank({win.width, topHeight}, kHelpGrey);
    top->setPosition(win.width / 2, win.height - topHeight / 2);
    engine::LabelBMFont* title =
        engine::LabelBMFont::create(CommFunc::getLocalizable("howtoplay")->text(), font);
    title->setScale(kHelpTitleScale);
    // The title is placed in the bar's own space; the bar is as wide as the window, so half the
    // window's width is its middle too.
    title->setPosition(win.width / 2, topHeight / 2);
    top->addChild(title);
    addChild(top, kNearZ, kHelpTopBarTag);

    const float bottomHeight = win.height * kHelpBottomBar / GameApplication::kDesignHeight;
    engine::Sprite* bottom = blank({win.width, bottomHeight}, kHelpGrey);
    bottom->setPosition(win.width / 2, bottomHeight / 2);
    addChild(bottom, kNearZ, kHelpBottomBarTag);

    // The normal and the pressed look need a sprite each, since a node can have only one parent.
    engine::MenuItemSprite* start = engine::MenuItemSprite::create(
        pictureOrEmpty(kStartButton), pictureOrEmpty(kStartButton), this, &GameBgLayer::doMenu);
    // A menu's origin is the middle of the window, so half the height is taken off first; the
    // button then stands 140 design points above the bottom edge.
    start->setPosition(0.0f, -win.height * 0.5f + win.height * kHelpStartY / GameApplication::kDesignHeight);
    start->setColor(kHelpGrey);
    engine::LabelBMFont* label = engine::LabelBMFont::create(CommFunc::getLocalizable("start")->text(), font);
    label->setPosition(start->getContentSize().width / 2, start->getContentSize().height / 2);
    start->addChild(label);
    engine::Menu* menu = engine::Menu::createWithItem(start);
    start->setTag(kHelpStartTag);
    addChild(menu, kHelpMenuZ, kHelpMenuTag);
    // Each tutorial starts with the button locked and grey, even if an earlier one had unlocked
    // it.
    bHelpPlayable = false;
}

void GameBgLayer::listenPlayable(engine::Ref* /*object*/) {
    // The flag is set even when no tutorial screen is up; only the recolouring needs the menu, and
    // showHelpBg locks the button again.
    bHelpPlayable = true;
    if (engine::Node* menu = getChildByTag(kHelpMenuTag)) {
        if (engine::Node* start = menu->getChildByTag(kHelpStartTag))
            start->setColor(engine::Color3B::white());
    }
}

// A tap before the button is unlocked does nothing and makes no sound. Afterwards this only posts
// kExitHelp; the tutorial screen itself is taken down by exitHelp.
void GameBgLayer::doMenu(engine::Node* /*sender*/) {
    if (!bHelpPlayable) return;
    ScreenParts::playEffect(ScreenParts::kClickSound);
    engine::NotificationCenter::getInstance()->postNotification(notify::kExitHelp);
}

// Reverses showHelpBg: its four nodes go first, so that the start button no longer uses its
// picture when that is unloaded below. The walls and springs are not touched here.
void GameBgLayer::exitHelp() {
    for (const int tag : {kHelpBackdropTag, kHelpTopBarTag, kHelpBottomBarTag, kHelpMenuTag})
        removeChildByTag(tag, true);
    setBackgroundVisible(true);
    // Only another tutorial shows them again, and decodes them anew.
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    cache.unloadImage(kHelpSprings);
    cache.unloadImage(kStartButton);
}

} // namespace game
