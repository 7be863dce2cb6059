/*
 * Stages the versus intro before a duel or world race. The cards, the emblem and the Start button
 * are built one window size off the screen and slide in when the layer enters; the enemy's figure
 * stands in place from the start. Once the slide ends, bInBeforePK goes up. A press on Start, or
 * in the world race (bInVS) a countdown that runs by itself, then slides the parts out and posts
 * kGamePlay. The enemy's data, the theme and the mode are read from AppState while the layer is
 * built, so they must be set before create().
 */
#include "game/online/BeforePVPLayer.h"

#include "engine/actions/Animate.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/Hero.h"
#include "game/kit/ScreenParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace game {

namespace {

constexpr float kCardDrop = 1.8f;   // card heights below the window's top
constexpr float kVersusDrop = 1.5f; // card heights below the window's top, for the emblem
constexpr float kLevelScale = 0.6f;
constexpr float kNameSize = 56.25f;
constexpr float kNameClearance = 12.0f; // between a name and the emblem or its card's rim
constexpr float kCardRim = 24.0f;       // the card picture's coloured edge, around its dark body
constexpr float kStartLift = 96.0f;
constexpr float kSpringScale = 0.8f;
constexpr float kHeroFrameDelay = 0.08f;
constexpr int kHeroFrames = 8;
constexpr engine::Color3B kPlayerColour{247, 90, 53};
constexpr engine::Color3B kEnemyColour{39, 171, 225};

// The world race's countdown.
constexpr float kCountdownScale = 2.0f;
constexpr float kCountdownHeight = 0.6f;
constexpr int kReadyZ = 4;
constexpr int kCountdownZ = 10;
constexpr float kReadyStill = 0.7f;
constexpr float kReadyFade = 0.7f;
constexpr float kGrownScale = 4.0f;
constexpr float kGrowTime = 0.4f;
constexpr float kFadeTime = 0.3f;
constexpr float kStepWait = 0.5f;
constexpr const char* kReadyText = "Ready";
constexpr const char* kReadySound = "Music/match_ready.mp3";
struct CountdownStep {
    const char* text;
    const char* sound;
};
// In playing order, indexed by lodingGo's step. kCountdownSteps must not exceed the number of
// entries here.
constexpr CountdownStep kSteps[] = {{"3", "Music/match_1.mp3"},
                                    {"2", "Music/match_2.mp3"},
                                    {"1", "Music/match_3.mp3"},
                                    {"Go", "Music/match_go.mp3"}};

engine::Size window() {
    return engine::Director::getInstance()->getWinSize();
}

// Does not return null: a missing frame is logged and replaced by an empty sprite, whose size
// callers can still use in their layout.
engine::Sprite* frameOrEmpty(const std::string& name) {
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name)) return sprite;
    ENGINE_LOG("missing sprite frame %s", name.c_str());
    return engine::Sprite::create();
}

} // namespace

BeforePVPLayer* BeforePVPLayer::create() {
    auto* layer = new BeforePVPLayer();
    return finishCreate(layer, layer->init());
}

bool BeforePVPLayer::init() {
    if (!Layer::init()) return false;
    setTouchPriority(ScreenParts::kModalTouchPriority);
    setTouchEnabled(true);
    // Both builders must run before onEnter, because slide() looks up their nodes by tag and uses
    // them without a null check.
    initSprite();
    initMenu();
    return true;
}

// The result names the enemy's frames, so it has to be at least 1. Zero, negative ids and
// multiples of kHeroCount give 1; other ids give their remainder.
int BeforePVPLayer::enemyHero(int heroId) {
    const int n = heroId % kHeroCount;
    return n < 1 ? 1 : n;
}

// x is the card's start position off the screen, one window width from where it comes to rest. y
// may be provisional: the layout of the name works from kCardDrop instead, since the player's card
// is moved to its height only after this returns.
engine::Sprite* BeforePVPLayer::addCard(const char* file, int tag, float x, float y, int level, float levelX,
                                        const std::string& name, const engine::Color3B& colour,
                                        const engine::Size& emblem) {
    engine::Sprite* card = ScreenParts::picture(file);
    card->setPosition(x, y);
    addChild(card, 0, tag);
    const engine::Size box = card->getContentSize();

    engine::LabelBMFont* number = ScreenParts::label(std::to_string(level), "font_6.fnt");
    number->setScale(kLevelScale);
    number->setPosition(box.width * levelX, box.height * 0.75f);
    card->addChild(number, 0, kLevelTag);
    // "Lv" stands just left of the number, a little below its middle.
    const engine::Size digits = number->getContentSize();
    engine::Sprite* mark = ScreenParts::picture("pvp/lv.png");
    mark->setAnchorPoint({1.0f, 0.0f});
    // The number is drawn at 0.6, so its left edge lies 0.3 of its unscaled width from its centre;
    // 0.35 leaves a small gap before the mark's right edge.
    mark->setPosition(number->getPositionX() - digits.width * 0.35f,
                      number->getPositionY() - digits.height * 0.175f);
    card->addChild(mark, 0, kLevelMarkTag);

    engine::LabelTTF* label = engine::LabelTTF::create(name, "", kNameSize);
    label->setColor(colour);
    label->setPosition(box.width * 0.5f, box.height * 0.3f);
    // A long name (twelve characters are allowed) shrinks to the room between its card's edges and, where
    // the emblem reaches down to the name's line, the emblem, which overlaps the card's inner end once the
    // card has slid in (to one window width from x, kCardDrop card heights below the top).
    const engine::Size win = window();
    // A negative x is the player's card, which moves right; the other moves left. With a window
    // 640 wide, -480 comes to rest at 160 and 1120 at 480.
    const float shownCentre = x < 0.0f ? x + win.width : x - win.width;
    // The name sits at 0.3 of the card's height, 0.2 below its centre, so its line is 2.0 card
    // heights below the window's top, half a card height under the emblem's centre.
    const float nameY = win.height - kCardDrop * box.height + (0.3f - 0.5f) * box.height;
    const float emblemY = win.height - kVersusDrop * box.height;
    const bool besideEmblem =
        std::abs(nameY - emblemY) < emblem.height / 2 + label->getContentSize().height / 2 + kNameClearance;
    // When the emblem is clear of the name, box.width is merely a value too large to win the
    // minimum below, which leaves the card's rim as the limit.
    const float toEmblem =
        besideEmblem ? std::abs(win.width / 2 - shownCentre) - emblem.width / 2 : box.width;
    // Half the usable width, since the name is centred and needs the same room on both sides. With
    // a window 640 wide and an emblem 120 wide, 160 - 60 - 12 = 88 when the emblem is the nearer
    // limit, so the name may be 176 wide.
    const float room = std::min(box.width / 2 - kCardRim, toEmblem) - kNameClearance;
    // The cap at 1 keeps short names at their normal size.
    label->setScale(std::min(1.0f, ScreenParts::fitScale(label->getContentSize(), 2 * room, box.height)));
    card->addChild(label, 0, kNameTag);
    return card;
}

void BeforePVPLayer::initSprite() {
    const engine::Size win = window();
    const AppState& app = ScreenParts::state();
    // Each card's height is known only once its picture is loaded, so both are placed after loading.
    engine::Sprite* versus = ScreenParts::picture("pvp/icon_vs.png");
    // Loaded ahead of the cards because addCard needs the emblem's size to fit the names.
    const engine::Size emblem = versus->getContentSize();
    engine::Sprite* player =
        addCard("pvp/beforepvp_info_bg_red.png", kPlayerCardTag, win.width * 0.25f - win.width, 0.0f,
                UserDefault::getIntCfgByKey(SettingsKeys::KEY_HERO_LV, 0), 0.5f,
                UserDefault::getStrCfgByKey(SettingsKeys::KEY_NAME), kPlayerColour, emblem);
    const float cardH = player->getContentSize().height;
    const float y = win.height - kCardDrop * cardH;
    player->setPositionY(y);
    // Uses the height worked out from the player's card, so both cards stand level.
    addCard("pvp/beforepvp_info_bg_blue.png", kEnemyCardTag, win.width * 0.75f + win.width, y,
            app.iEnemyLevel, 0.6f, app.strEnemyName, kEnemyColour, emblem);

    // One window height above its resting place; slide() brings it down.
    versus->setPosition(win.width / 2, win.height - kVersusDrop * cardH + win.height);
    addChild(versus, 1, kVersusTag);

    addEnemyFigure();

    Hero* hero = Hero::getInstance();
    // A hero that is already running an action keeps it.
    if (hero->getNumberOfRunningActions() == 0) hero->showNormal();
}

// Places the enemy's spring and figure at their final positions. slide() does not move them, so
// they stay when the cards leave.
void BeforePVPLayer::addEnemyFigure() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const int n = enemyHero(ScreenParts::state().iEnemyHeroId);
    char name[64];

    std::snprintf(name, sizeof name, "spring%d_1_1.png", ScreenParts::state().iThemeIndex);
    engine::Sprite* spring = frameOrEmpty(name);
    spring->setScale(kSpringScale);
    spring->setAnchorPoint({0.5f, 0.0f});
    const float springH = spring->getContentSize().height;
    // The mirror image of the player's start column.
    spring->setPosition(visible.width - (visible.width / 2 - Hero::getStartPos().x),
                        visible.height * 0.1f + springH / 2);
    addChild(spring, 0, kEnemySpringTag);

    std::snprintf(name, sizeof name, "hero_%d_touch_1.png", n);
    engine::Sprite* figure = frameOrEmpty(name);
    figure->setScale(Hero::kBodyScale);
    figure->setFlipX(true);
    // The spring is drawn at 0.8 from its foot, so 0.82 of its unscaled height is just above its
    // top. A spring 100 high and a figure 200 high put the figure 82 + 43 = 125 above the spring's
    // foot.
    figure->setPosition(spring->getPositionX(),
                        spring->getPositionY() + springH * 0.82f + figure->getContentSize().height * 0.215f);
    std::snprintf(name, sizeof name, "hero_d_%d_", n);
    // Without an animation the figure simply keeps its still frame.
    if (engine::Animate* idle =
            CommFunc::createAnimateWithFrameName1(name, kHeroFrames, kHeroFrameDelay, true, 0))
        figure->runAction(idle);
    addChild(figure, 0, kEnemyHeroTag);
}

void BeforePVPLayer::initMenu() {
    const engine::Size win = window();
    const char* file = "pvp/btn_startpvp.png";
    engine::MenuItemImage* start = engine::MenuItemImage::create(file, file, this, &BeforePVPLayer::doMenu);
    // Relative to the menu, which sits at the window's centre. After sliding up one window height
    // the button rests 96 above that centre.
    start->setPosition(0, kStartLift - win.height);
    start->setTag(kStartTag);
    engine::Menu* menu = engine::Menu::createWithItem(start);
    menu->setPosition(win.width / 2, win.height / 2);
    menu->setTouchPriority(ScreenParts::kMenuTouchPriority);
    addChild(menu, 1, kMenuTag);
    // The world race starts by its countdown instead.
    if (ScreenParts::state().bInVS) {
        // Hidden rather than left out, because slide() moves the Start button in this mode too.
        menu->setVisible(false);
        ENGINE_LOG("==pMenu==到了=");
    }
}

void BeforePVPLayer::onEnter() {
    Layer::onEnter();
    // The slides are relative, so this counts on the parts standing at their start positions off
    // the screen; a second run would carry them one window further.
    inAnim();
}

bool BeforePVPLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

// A direction of 1 brings the parts in and -1 takes them back the same distance.
void BeforePVPLayer::slide(float direction) {
    const engine::Size win = window();
    const struct {
        engine::Node* node;
        engine::Point by;
    } moves[] = {{getChildByTag(kPlayerCardTag), {win.width, 0}},
                 {getChildByTag(kEnemyCardTag), {-win.width, 0}},
                 {getChildByTag(kVersusTag), {0, -win.height}},
                 {getChildByTag(kMenuTag)->getChildByTag(kStartTag), {0, win.height}}};
    for (const auto& move : moves)
        move.node->runAction(engine::MoveBy::create(kSlideTime, move.by * direction));
}

void BeforePVPLayer::inAnim() {
    ScreenParts::state().bInOpenAnim = true;
    slide(1.0f);
    // The delay equals the slide's length, so bInBeforePK goes up when the parts have arrived.
    runAction(engine::Sequence::create(engine::DelayTime::create(kSlideTime),
                                       engine::CallFunc::create(this, &BeforePVPLayer::setInBeforePK),
                                       nullptr));
}

void BeforePVPLayer::setInBeforePK() {
    ScreenParts::state().bInBeforePK = true;
    // bInVS must still hold the value initMenu saw: that hid the Start button, and this countdown
    // is then what starts the round.
    if (ScreenParts::state().bInVS) lodingGo(0);
}

void BeforePVPLayer::doMenu(engine::Node* item) {
    ScreenParts::playEffect(ScreenParts::kClickSound);
    if (!bStartArmed) return;
    // Not set again in this class's code here, so further presses play the click and do nothing
    // else.
    bStartArmed = false;
    // Ends what is left of the slide in when the button is pressed early, before the press's own
    // animation begins.
    item->stopAllActions();
    CommFunc::doBlackAnim(item, this, &BeforePVPLayer::menuCallback,
                          engine::CallFunc::create(this, &BeforePVPLayer::outAnim), kPlayDelay);
}

// Shared by the Start press and the end of the countdown.
void BeforePVPLayer::outAnim() {
    AppState& app = ScreenParts::state();
    app.bInOpenAnim = true;
    app.bInBeforePK = false;
    slide(-1.0f);
}

void BeforePVPLayer::menuCallback(engine::Node*) {
    engine::NotificationCenter::getInstance()->postNotification(notify::kGamePlay);
}

// ---- the world race's countdown ----

engine::LabelBMFont* BeforePVPLayer::countdownLabel(const char* text, int z, int tag) {
    const engine::Size win = window();
    engine::LabelBMFont* label = ScreenParts::label(text, "font_new_41.fnt");
    label->setScale(kCountdownScale);
    label->setPosition(win.width / 2, win.height * kCountdownHeight);
    addChild(label, z, tag);
    return label;
}

// Shows one step and schedules the next; a step out of range does nothing. With four steps, "3"
// appears at 1.4 s, "2" at 2.3, "1" at 3.2 and "Go" at 4.1, and play321Go runs at 4.5.
void BeforePVPLayer::lodingGo(int step) {
    if (step < 0 || step >= kCountdownSteps) return;
    const CountdownStep& shown = kSteps[step];
    float start = 0.0f;
    if (step == 0) {
        engine::LabelBMFont* ready = countdownLabel(kReadyText, kReadyZ, kReadyTag);
        ScreenParts::playEffect(kReadySound);
        ready->runAction(engine::Sequence::create(
            engine::DelayTime::create(kReadyStill), engine::FadeOut::create(kReadyFade),
            engine::CallFuncN::create(this, &BeforePVPLayer::removeSp)));
        // The first step waits until "Ready" has stood for 0.7 s and faded for 0.7 s.
        start = kReadyStill + kReadyFade;
    }
    engine::LabelBMFont* label = countdownLabel(shown.text, kCountdownZ, kCountdownTag);
    // Created at once but kept hidden until its Show action, so it does not cover "Ready" during
    // the wait.
    label->setVisible(false);
    const char* sound = shown.sound;
    label->runAction(
        engine::Sequence::create(engine::DelayTime::create(start), engine::Show::create(),
                                 engine::CallFunc::create([sound] { ScreenParts::playEffect(sound); }),
                                 engine::Spawn::create(engine::ScaleTo::create(kGrowTime, kGrownScale),
                                                       engine::FadeOut::create(kFadeTime))));
    // The steps are chained on the layer, so removing a label never cuts its own chain short.
    const bool last = step + 1 == kCountdownSteps;
    // The last step leaves out the extra wait, so the round starts as soon as "Go" has finished
    // growing.
    runAction(
        engine::Sequence::create(engine::DelayTime::create(start + kGrowTime + (last ? 0.0f : kStepWait)),
                                 engine::CallFunc::create([this, label, step, last] {
                                     // The layer holds the label as its child until now, which
                                     // keeps the captured pointer valid. It goes before the next
                                     // step adds a label with the same tag.
                                     removeSp(label);
                                     if (last) {
                                         play321Go();
                                     } else {
                                         lodingGo(step + 1);
                                     }
                                 })));
}

void BeforePVPLayer::removeSp(engine::Node* label) {
    label->removeFromParentAndCleanup(true);
}

// A balance below the fee is returned unchanged, so the fee cannot push it below zero; a balance
// equal to the fee becomes 0.
int BeforePVPLayer::coinsAfterFee(int coins, int raceType) {
    const int fee = raceType == 1 ? kFeeType1 : kFeeOther;
    return coins >= fee ? coins - fee : coins;
}

// Ends the countdown: takes the entry fee, sends the parts away and starts the round.
void BeforePVPLayer::play321Go() {
    AppState& app = ScreenParts::state();
    const int coins = UserDefault::getIntCfgByKey(SettingsKeys::USERDATA_BIAONUM, 0);
    const int left = coinsAfterFee(coins, app.iWorldRaceType.load(std::memory_order_acquire));
    // Saved before kUpdateBiaoNum is posted, so an observer that reads the stored count gets the
    // new one. The notice goes out even when nothing was taken.
    if (left != coins) UserDefault::saveIntCf(SettingsKeys::USERDATA_BIAONUM, left);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->postNotification(notify::kUpdateBiaoNum);
    outAnim();
    center->postNotification(notify::kGamePlay);
    // Cleared only after both notices have been posted.
    app.bVSMatched = false;
}

} // namespace game
