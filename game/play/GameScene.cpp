/*
 * Runs a round from the main menu to the result screen and holds the panels, the hero and the play
 * field together. Control arrives mostly as notifications: menus and result screens post messages,
 * and the handlers set mode flags, queue course rows, reset the field and start the update timer.
 * The timer moves the hero, tests coins and walls and detects landings; a death or the race clock
 * leads to endRound, which shows the result after a delay. Mode flags, the row queue and the
 * course cursor live in the shared app state, so flags have to be set before rows are drawn, and
 * rows before the field is built or reset.
 */
#include "game/play/GameScene.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/kit/Hero.h"
#include "game/kit/ScreenParts.h"
#include "game/menus/MainLayer.h"
#include "game/online/BeforePVPLayer.h"
#include "game/online/DuelLookup.h"
#include "game/online/RevengeRecord.h"
#include "game/online/WaitIndicator.h"
#include "game/play/GameBgLayer.h"
#include "game/play/Spring.h"
#include "game/play/SpringLayer.h"
#include "game/play/Wall.h"
#include "game/progress/EvaluateLayer.h"
#include "game/progress/ResultLayer.h"
#include "game/progress/TaskChain.h"

#include <cstdio>
#include <optional>

namespace game {

// Position in the tutorial course, handed to nextHelp with each tutorial row. resetAllInfo puts it
// back to 0.
int GameScene::iHelpIndex = 0;

namespace {

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}
engine::Size winSize() {
    return engine::Director::getInstance()->getWinSize();
}

// Covers matches against a stored opponent score: online duels and revenge. The race (bInVS) is
// left out on purpose, as it plays with the ordinary score panel instead of the two duel panels.
bool inDuel() {
    return ScreenParts::state().bInPVP || ScreenParts::state().bInRevenge;
}

std::string font(const char* name) {
    return CommFunc::getLocalizableFont(name);
}

// Untrimmed height of a cached frame; 0 (logged) when the frame is missing.
float frameHeight(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        ENGINE_LOG("missing sprite frame %s", name.c_str());
        return 0.0f;
    }
    return frame->getOriginalSize().height;
}

// Works on a plain node, so results of getChildByTag can be passed straight in: a null node or one
// that is no label fails the cast and nothing happens. Sixteen characters hold the longest 32-bit
// int, "-2147483648", with its terminator.
void setLabel(engine::Node* label, int value) {
    if (auto* text = dynamic_cast<engine::LabelProtocol*>(label)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d", value);
        text->setString(buffer);
    }
}

} // namespace

// Built at the first call and then shared. The constructor loads this list and the destructor
// unloads the same one, so a sheet added here is released as well. It has 43 entries: 28 heroes, 8
// further hero sheets, 5 spring sheets, the hand and the bubbles.
const std::vector<std::string>& GameScene::sharedSheets() {
    static const std::vector<std::string> sheets = [] {
        std::vector<std::string> names;
        for (int hero = 1; hero <= 28; ++hero)
            names.push_back("hero/hero_" + std::to_string(hero) + ".plist");
        for (const char* name :
             {"hero/hero_d.plist", "hero/hero_d2.plist", "hero/hero_d3.plist", "hero/hero_d4.plist",
              "hero/hero_d5.plist", "herofamily/hero_f_img.plist", "hero/fail.plist", "hero/move_anim.plist"})
            names.emplace_back(name);
        for (int spring = 0; spring <= 4; ++spring)
            names.push_back("spring/springs" + std::to_string(spring) + ".plist");
        names.emplace_back("common/hands.plist");
        names.emplace_back("bg/paopaos.plist");
        return names;
    }();
    return sheets;
}

const std::vector<std::string>& GameScene::sharedArmatures() {
    static const std::vector<std::string> armatures = {"wall/bingyuan.ExportJson", "wall/rongdong.ExportJson",
                                                       "wall/zhulin.ExportJson", "wall/yinghua.ExportJson"};
    return armatures;
}

// If the layer cannot be created, the scene is still returned, just empty. The tag given here is
// what current() looks for.
engine::Scene* GameScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (GameScene* layer = GameScene::create()) scene->addChild(layer, 0, kSceneTag);
    return scene;
}

GameScene* GameScene::create() {
    auto* layer = new GameScene();
    return finishCreate(layer, layer->init());
}

// Gives null when no scene is running or when the running scene has no GameScene under kSceneTag,
// so callers have to test the result.
GameScene* GameScene::current() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    return running ? dynamic_cast<GameScene*>(running->getChildByTag(kSceneTag)) : nullptr;
}

// Sheets and armatures are loaded in the constructor because init() already needs them: initData
// measures spring and hero frames, and initSprite takes the hand from the frame cache.
GameScene::GameScene() {
    for (const std::string& sheet : sharedSheets())
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
    for (const std::string& armature : sharedArmatures())
        engine::ArmatureDataManager::getInstance().addArmatureFileInfo(armature);
    ScreenParts::state().arrWallInfos.clear();
    ScreenParts::state().arrWallInfos.reserve(CourseData::kCourseLength);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // The twelve names registered from here on are listed again in the destructor. A new observer
    // needs an entry in both places, or it stays registered for a scene that is gone.
    center->addObserver(this, &GameScene::receiveScoreMSG, notify::kUpdateScore);
    center->addObserver(this, &GameScene::receiveCoinMSG, notify::kUpdateCoin);
    center->addObserver(this, &GameScene::notifaCallBack, notify::kGamePlay);
    center->addObserver(this, &GameScene::initPkInfo, notify::kPvpInitInfo);
    center->addObserver(this, &GameScene::notifaCallPVP, notify::kPvpPlay);
    center->addObserver(this, &GameScene::notifaCallPVPReplay, notify::kPvpReplay);
    center->addObserver(this, &GameScene::notifaCallReplay, notify::kGameReplay);
    center->addObserver(this, &GameScene::notifaCallHome, notify::kGameHome);
    center->addObserver(this, &GameScene::notifaCallExitHelp, notify::kExitHelp);
    center->addObserver(this, &GameScene::initRevengeInfo, notify::kRevengeInitInfo);
    center->addObserver(this, &GameScene::revengeReplay, notify::kRevengeReplay);
    center->addObserver(this, &GameScene::updateBiaoNum, notify::kUpdateBiaoNum);
}

GameScene::~GameScene() {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    for (const char* name :
         {notify::kUpdateScore, notify::kUpdateCoin, notify::kGamePlay, notify::kPvpInitInfo,
          notify::kPvpPlay, notify::kPvpReplay, notify::kGameReplay, notify::kGameHome, notify::kExitHelp,
          notify::kRevengeInitInfo, notify::kRevengeReplay, notify::kUpdateBiaoNum})
        center->removeObserver(this, name);
    // Asked for through current() and tested for null, so that the scene can also be destroyed
    // when no app state is left.
    if (AppState* state = AppState::current()) state->arrWallInfos.clear();
    for (const std::string& sheet : sharedSheets())
        engine::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(sheet);
    for (const std::string& armature : sharedArmatures())
        engine::ArmatureDataManager::getInstance().removeArmatureFileInfo(armature);
}

bool GameScene::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    // The order matters. initData sets the start positions and queues the first rows, which the
    // field made in initSprite is built from; setSceneVisible and setFirstPos then work on the
    // panels, the hero and the spring that initSprite has added.
    initData();
    initSprite();
    setSceneVisible(false);
    setFirstPos();
    return true;
}

void GameScene::initData() {
    AppState& state = ScreenParts::state();
    bReady = bStarted = bCoinPending = bFalling = false;
    bHandAble = true;
    // The low two random bits give 0 to 3, so the theme is 1 to 4. It has to be chosen before the
    // frame name below is formed: theme 2 measures "spring2_3_1.png".
    state.iThemeIndex = static_cast<int>(engine::Random::random() & 3u) + 1;
    iVsCourse = 0;
    iEnemyShown = 0;

    const engine::Size size = visibleSize();
    char name[64];
    std::snprintf(name, sizeof name, "spring%d_3_1.png", state.iThemeIndex);
    const double springH = frameHeight(name);
    std::snprintf(name, sizeof name, "hero_%d_touch_1.png",
                  UserDefault::getIntCfgByKey(SettingsKeys::USER_CURHERO, 1));
    const double heroH = frameHeight(name);

    // The start column lies at a quarter of the visible width, the spring's base at a tenth of the
    // height. The hero stands 0.82 of a spring frame plus 0.925 of its own frame above that base.
    // With a height of 1920, a spring of 200 and a hero of 160, that is 192 + 164 + 148 = 504.
    ptSpringStart = {size.width * 0.25f, size.height * 0.1f};
    SpringLayer::setStartPos(ptSpringStart);
    ptHeroStart = {ptSpringStart.x,
                   static_cast<float>(ptSpringStart.y + springH * 0.82 + heroH * 0.5 * 1.85)};
    Hero::setStartPos(ptHeroStart);
    // The tutorial's hero height is derived from the normal one. With the numbers above and a
    // window of exactly the design height: 504 - 100 - 192 + 300 = 512.
    Hero::setHelpStartPos(
        {ptHeroStart.x, static_cast<float>(ptHeroStart.y - springH * 0.5 - ptSpringStart.y +
                                           winSize().height * 300.0 / GameApplication::kDesignHeight)});
    // Below this height a hero that found no spring to land on is dead, as update() decides. In
    // the same example it is 192 + 200 - 48 = 344, well under the landing height of 504, so a miss
    // is seen as a fall before the round ends.
    fFallLimitY = static_cast<float>((ptSpringStart.y + springH) - heroH * 0.3);
    // A new scene's springs take their pictures from the frames loaded now.
    Spring::clearAnim();
    Spring::initAnim();

    course.loadNormal();
    // Three rows are queued here because the wall and spring layers are built from them as soon as
    // initSprite creates the field.
    state.arrWallInfos.clear();
    for (int i = 0; i < 3; ++i)
        getNextInfo();
    course.loadOthers();
}

void GameScene::initSprite() {
    const engine::Size size = visibleSize();
    const engine::Size win = winSize();

    pBgLayer = GameBgLayer::create();
    if (pBgLayer) addChild(pBgLayer, 0, kBgLayerTag);

    // The hero is one shared object that can still hang on an earlier parent. It has to be
    // detached before addChild, since a node has one parent at a time. Its z order of 1 puts it in
    // front of the field and the panels, which are at 0.
    Hero* hero = Hero::getInstance();
    hero->removeFromParentAndCleanup(false);
    addChild(hero, 1);

    engine::Sprite* scorePanel = ScreenParts::picture("common/score_bg.png");
    const engine::Size panel = scorePanel->getContentSize();
    // With a panel 120 high on a 1920 screen of design size, the centre comes to 1920 - 120 + 40 =
    // 1840, which leaves 20 free above the panel.
    scorePanel->setPosition(size.width / 2,
                            size.height - panel.height + win.height * 40 / GameApplication::kDesignHeight);
    addChild(scorePanel, 0, kScorePanelTag);
    engine::LabelBMFont* score = engine::LabelBMFont::create("0", font("font_6.fnt"));
    score->setPosition(panel.width / 2, panel.height / 2);
    scorePanel->addChild(score, 0, kScoreLabelTag);

    // The two callbacks let the race clock act on this scene: the first stops the round loop, the
    // second goes to endRound directly. A race that ends this way skips gameover and with it the
    // hero's death animation.
    raceRound.addClock(this, scorePanel,
                       {[this] { unschedule(&GameScene::update); }, [this] { endRound(); }});

    engine::Sprite* coinPanel = ScreenParts::picture("common/score_bg.png");
    // The panel is made transparent and serves as the parent whose size places the icon and the
    // number. It uses the same picture as the score panel, so that panel's measurements apply to
    // it too.
    coinPanel->setOpacity(0);
    coinPanel->setScale(0.8f);
    coinPanel->setPosition(size.width - panel.width / 2,
                           scorePanel->getPosition().y + panel.height / 2 -
                               win.height * 40 / GameApplication::kDesignHeight);
    addChild(coinPanel, 0, kCoinPanelTag);
    engine::Sprite* icon = ScreenParts::picture("common/sp_biao.png");
    const engine::Size iconSize = icon->getContentSize();
    icon->setPosition(panel.width - iconSize.width / 2, panel.height / 2);
    coinPanel->addChild(icon, 0, kCoinIconTag);
    engine::LabelBMFont* coins = engine::LabelBMFont::create("0", font("font_6.fnt"));
    // Anchored at its right edge, the number grows to the left, away from the icon, when it gains
    // digits.
    coins->setAnchorPoint({1.0f, 0.5f});
    coins->setPosition(icon->getPosition().x - iconSize.width / 2 -
                           win.width * 26 / GameApplication::kDesignWidth,
                       icon->getPosition().y - coins->getContentSize().height / 4 +
                           win.height * 20 / GameApplication::kDesignHeight);
    coinPanel->addChild(coins, 0, kCoinLabelTag);

    engine::Sprite* hand = engine::Sprite::createWithSpriteFrameName("shou0.png");
    // An empty sprite takes the place of a missing frame, because the tutorial code fetches the
    // node under kHandTag and uses it without a null check.
    if (!hand) hand = engine::Sprite::create();
    // Beside the wall that stands at the screen's centre when the hand shows, between it and the next one.
    hand->setPosition(size.width * 3 / 4, size.height / 2);
    hand->setVisible(false);
    addChild(hand, 0, kHandTag);
    // Built once and run again at each showing, so the tutorial's frames build nothing.
    if (engine::Animate* point = CommFunc::createAnimateWithFrameName1("shou", 2, 0.15f, false, 0))
        pHandPoint = engine::Sequence::create(
            point, engine::CallFuncN::create(this, &GameScene::setHandUnable), nullptr);

    struct DuelPanel {
        int tag;
        const char* picture;
        const char* scoreFont;
        bool right;
    };
    // Both duel panels come from one loop and mirror each other: the player's at the left screen
    // edge, the opponent's at the right. They stay hidden until setSceneVisible shows them in a
    // duel.
    for (const DuelPanel& d : {DuelPanel{kPlayerPanelTag, "pvp/info_bg_red1.png", "font_8.fnt", false},
                               DuelPanel{kEnemyPanelTag, "pvp/info_bg_blue1.png", "font_9.fnt", true}}) {
        engine::Sprite* duel = ScreenParts::picture(d.picture);
        const engine::Size box = duel->getContentSize();
        duel->setPosition(d.right ? size.width - box.width / 2 : box.width / 2, size.height - box.height / 2);
        duel->setVisible(false);
        addChild(duel, 0, d.tag);
        engine::LabelBMFont* duelScore = engine::LabelBMFont::create("0", font(d.scoreFont));
        // The score sits 81 in from the panel's outer side. In a box 400 wide that is x = 81 for
        // the player and x = 319 for the opponent.
        duelScore->setPosition(d.right ? box.width - 81 : 81, 40.8f);
        duel->addChild(duelScore, 0, kScoreLabelTag);
        const std::string playerName =
            d.right ? ScreenParts::state().strEnemyName : UserDefault::getStrCfgByKey(SettingsKeys::KEY_NAME);
        // Placed by the height of one line of text, so a name that is empty now (the opponent's until a
        // lookup) still stands inside the panel once it is written.
        engine::LabelTTF* nameLabel = engine::LabelTTF::create("test", "", 42.75f);
        nameLabel->setPosition(box.width / 2, box.height - nameLabel->getContentSize().height / 2 -
                                                  win.height * 2 / GameApplication::kDesignHeight);
        nameLabel->setString(playerName);
        duel->addChild(nameLabel, 0, kNameLabelTag);
        if (d.right) {
            // The opponent's panel alone gets the KO cover. updateScore shows it at the moment the
            // player passes the opponent's score, and notifaCallBack hides it for the next match.
            engine::Sprite* cover = ScreenParts::picture("pvp/info_cover1.png");
            const engine::Size coverSize = cover->getContentSize();
            cover->setPosition(box.width / 2, box.height / 2);
            cover->setVisible(false);
            duel->addChild(cover, 0, kKoCoverTag);
            engine::Sprite* ko = ScreenParts::picture("pvp/info_cover_ko.png");
            ko->setPosition(coverSize.width / 2 + 81, coverSize.height / 2);
            cover->addChild(ko);
        }
    }
}

void GameScene::onEnter() {
    Layer::onEnter();
    registerWithTouchDispatcher();
    setKeypadEnabled(true);
    addMainLayer();
    resetCoin();
    // The shared hero may still be a different one from the saved choice, so it is exchanged when
    // the scene enters. When the indexes agree, the hero added in initSprite stays as it is.
    const int stored = UserDefault::getIntCfgByKey(SettingsKeys::USER_CURHERO, 1);
    if (stored != Hero::getInstance()->getIndex()) changeHero(stored);
}

void GameScene::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    Layer::onExit();
}

void GameScene::registerWithTouchDispatcher() {
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    // Removed first so that entering the scene again cannot leave two registrations, which would
    // deliver each touch twice.
    touches->removeDelegate(this);
    touches->addTargetedDelegate(this, 0, false);
}

// Can be called whether or not the menu is up: the tag test prevents a second one. onEnter, the
// way home and the end of the tutorial rely on this.
void GameScene::addMainLayer() {
    if (!getChildByTag(kMainLayerTag))
        if (MainLayer* menu = MainLayer::create()) addChild(menu, kScreenZ, kMainLayerTag);
}

void GameScene::removeResultLayer() {
    if (getChildByTag(kResultLayerTag)) removeChildByTag(kResultLayerTag, true);
}

// Saves the choice, swaps the shared hero and adds the new one to the scene at the height of the
// start position. It is placed in the middle column, as in setFirstPos, not in the column where
// rounds are played.
void GameScene::changeHero(int n) {
    UserDefault::saveIntCf(SettingsKeys::USER_CURHERO, n);
    Hero* hero = Hero::changeHero(n);
    hero->setPosition(visibleSize().width / 2, ptHeroStart.y);
    addChild(hero, 1);
}

// The menu pose: hero and current spring stand in the middle of the screen, and slideToStartColumn
// later takes them to the play column. Clearing bReady makes ccTouchBegan refuse touches until a
// round is prepared.
void GameScene::setFirstPos() {
    bReady = false;
    const float middle = visibleSize().width / 2;
    Hero* hero = Hero::getInstance();
    hero->setPosition(middle, ptHeroStart.y);
    if (pBgLayer)
        if (Spring* spring = pBgLayer->getCurSpring()) spring->setPosition(middle, spring->getPositionY());
    hero->showNormal();
}

void GameScene::setSceneVisible(bool v) {
    AppState& state = ScreenParts::state();
    // Switches just the panels of the current mode, so it has to be called while that mode's flags
    // are still set; clearing them first would leave the wrong pair on screen. In a race the coin
    // panel stays hidden even when v is true.
    if (inDuel()) {
        getChildByTag(kPlayerPanelTag)->setVisible(v);
        getChildByTag(kEnemyPanelTag)->setVisible(v);
    } else {
        getChildByTag(kScorePanelTag)->setVisible(v);
        getChildByTag(kCoinPanelTag)->setVisible(v && !state.bInVS);
    }
    // The clock is hidden for either value of v. moveBeforeStart therefore starts the race after
    // this call, not before it.
    raceRound.hideClock();
    if (pBgLayer) pBgLayer->setLayersVisible(v);
}

void GameScene::updateBiaoNum(engine::Ref*) {
    resetCoin();
}

void GameScene::resetCoin() {
    setLabel(getChildByTag(kCoinPanelTag)->getChildByTag(kCoinLabelTag),
             UserDefault::getIntCfgByKey(SettingsKeys::USERDATA_BIAONUM, 0));
}

// ---- round flow ----

void GameScene::notifaCallBack(engine::Ref*) {
    AppState& state = ScreenParts::state();
    if (state.bInHelp) {
        // With bInHelp set, resetAllInfo draws tutorial rows. It runs before the field's
        // changeData, which sets up walls and springs for the tutorial.
        resetAllInfo();
        Spring::initAnim();
        Hero::getInstance()->changeData();
        if (pBgLayer) pBgLayer->changeData();
    } else {
        state.bInGame = true;
        // iRoundEnd is 2 after the tutorial was left and 1 after a normal round end. With 2, the
        // hero that was switched for the tutorial gets changeData again, now with bInHelp cleared.
        if (state.iRoundEnd == 2) Hero::getInstance()->changeData();
        resetAllInfo();
        if (pBgLayer) pBgLayer->changeDataForMode();
        HostServices::get().doReactive(HostServices::kEventScreenOpened);
    }
    // A plain round and the tutorial remove the menu and start from here. The online modes go on
    // below, where the names and scores on the duel panels are written anew, since the opponent
    // may have changed since the panels were built.
    if (!state.bInPVP && !state.bInVS && !state.bInRevenge) {
        removeChildByTag(kMainLayerTag, true);
        state.bInOpenAnim = false;
        clickToStart();
        return;
    }
    // The race courses form a ring of ten: 0 is followed by 1, and 9 by 0 again.
    if (state.bInVS) iVsCourse = (iVsCourse + 1) % 10;
    removeChildByTag(kBeforePvpTag, true);
    state.bInOpenAnim = false;
    auto* player = getChildByTag(kPlayerPanelTag);
    if (auto* name = dynamic_cast<engine::LabelProtocol*>(player->getChildByTag(kNameLabelTag)))
        name->setString(UserDefault::getStrCfgByKey(SettingsKeys::KEY_NAME));
    setLabel(player->getChildByTag(kScoreLabelTag), 0);
    auto* enemy = getChildByTag(kEnemyPanelTag);
    if (auto* name = dynamic_cast<engine::LabelProtocol*>(enemy->getChildByTag(kNameLabelTag)))
        name->setString(state.strEnemyName);
    setLabel(enemy->getChildByTag(kScoreLabelTag), 0);
    enemy->getChildByTag(kKoCoverTag)->setVisible(false);
    // Run as an action, so the round starts when the scene's actions are stepped and not in the
    // middle of this notification.
    runAction(engine::CallFunc::create(this, &GameScene::moveBeforeStart));
}

void GameScene::clickToStart() {
    // The tutorial does without the slide: moveBeforeStart shifts its hero to the play column in
    // one jump.
    if (ScreenParts::state().bInHelp) {
        moveBeforeStart();
        return;
    }
    slideToStartColumn(true);
}

void GameScene::slideToStartColumn(bool thenStart) {
    // From the middle of the screen to a quarter of its width: with a width of 1080 that is 270 -
    // 540 = -270.
    const engine::Point slide{ptHeroStart.x - visibleSize().width / 2, 0.0f};
    Hero::getInstance()->runAction(engine::MoveBy::create(kStartSlideTime, slide));
    // With thenStart set, moveBeforeStart hangs on the end of the spring's slide. Without a spring
    // a delay of the same length takes over, so the round starts either way. The versus intro
    // passes false, because there the round begins with a later kGamePlay message.
    Spring* spring = pBgLayer ? pBgLayer->getCurSpring() : nullptr;
    if (spring && thenStart)
        spring->runAction(
            engine::Sequence::create(engine::MoveBy::create(kStartSlideTime, slide),
                                     engine::CallFunc::create(this, &GameScene::moveBeforeStart), nullptr));
    else if (spring)
        spring->runAction(engine::MoveBy::create(kStartSlideTime, slide));
    else if (thenStart)
        runAction(engine::Sequence::create(engine::DelayTime::create(kStartSlideTime),
                                           engine::CallFunc::create(this, &GameScene::moveBeforeStart),
                                           nullptr));
    // While this flag is set the back key does nothing, so the player cannot leave in the middle
    // of the slide. The delayed setHeroMoveX clears it again.
    ScreenParts::state().bHeroMoveX = true;
    runAction(engine::Sequence::create(engine::DelayTime::create(kHeroMoveXTime),
                                       engine::CallFunc::create(this, &GameScene::setHeroMoveX), nullptr));
}

void GameScene::setHeroMoveX() {
    ScreenParts::state().bHeroMoveX = false;
}

void GameScene::moveBeforeStart() {
    AppState& state = ScreenParts::state();
    // Shows the panels of the mode first; the tutorial branch below then hides the score and coin
    // panels again, so it has to stay after this call.
    setSceneVisible(true);
    bReady = true;
    if (state.bInVS) {
        raceRound.start();
        if (pBgLayer) pBgLayer->removeCoin();
        ENGINE_LOG("=====race start===");
    }
    if (state.bInHelp) {
        Hero* hero = Hero::getInstance();
        // The tutorial's spring stands at another height, so the hero is moved by the same
        // difference. With start heights of 192 and 100 and a width of 1080, it moves by -270
        // across and -92 down.
        const float down = SpringLayer::getStartPosY() - SpringLayer::getHelpStartPosY();
        hero->setPosition(hero->getPosition() +
                          engine::Point{ptHeroStart.x - visibleSize().width / 2, -down});
        hero->setOpacity(255);
        getChildByTag(kScorePanelTag)->setVisible(false);
        getChildByTag(kCoinPanelTag)->setVisible(false);
    }
    bStarted = true;
    startGame();
}

void GameScene::startGame() {
    Hero::getInstance()->start();
    // update() ignores the elapsed time and moves the hero by its speed once per call, so the rate
    // of this timer decides how fast a round plays.
    schedule(&GameScene::update, 0.01f);
}

void GameScene::replay() {
    Spring::initAnim();
    // resetInfo clears bStarted, so the flag is set after it; otherwise update() would return at
    // once at each tick. A replay starts directly, without the slide or moveBeforeStart.
    resetInfo();
    startGame();
    bStarted = true;
    HostServices::get().doReactive(HostServices::kEventScreenOpened);
}

void GameScene::notifaCallReplay(engine::Ref*) {
    ScreenParts::state().bInGame = true;
    removeResultLayer();
    replay();
}

void GameScene::notifaCallHome(engine::Ref*) {
    AppState& state = ScreenParts::state();
    ENGINE_LOG("============ callhome start");
    // Leaving the result screen ends a lookup its replay started, with its indicator.
    duelLookup.giveUp(this);
    HostServices::get().doReactive(HostServices::kEventScreenClosed);
    removeResultLayer();
    addMainLayer();
    // bInPVP, bInVS and bInRevenge are left alone here. setSceneVisible below still needs them to
    // find the right panels, and keyBackClicked reads bInVS after this method returns.
    state.bInBeforePK = state.bInGame = state.bInHelp = false;
    state.bInMain = true;
    Spring::initAnim();
    // Reset first, pose second: resetInfo resets hero and field, and setFirstPos then puts both
    // into the middle for the menu.
    resetInfo();
    setSceneVisible(false);
    setFirstPos();
    engine::NotificationCenter::getInstance()->postNotification(notify::kUpdateCheckMsg);
}

void GameScene::resetInfo() {
    raceRound.removeProgress();
    // Queues three rows for the current mode. The field's reset further down takes its walls and
    // springs from them, so this has to come first.
    resetAllInfo();
    fResultDelay = 0.0f;
    // Clearing bStarted also stops a round whose timer is still scheduled, as happens when the
    // player goes home in mid-game: update() then returns without doing anything.
    bStarted = bFalling = false;
    Hero::getInstance()->reset();
    iEnemyShown = 0;
    if (pBgLayer) pBgLayer->reset();
    updateScore(0);
    // Rewound after the three rows were drawn: the fourth wall is drawn for position 0 again.
    ScreenParts::state().iCourseCursor = 0;
}

// The end by death. It closes the race and shows the dying hero before it joins endRound, which
// the race clock reaches without this method.
void GameScene::gameover() {
    raceRound.finish();
    Hero::getInstance()->showDie();
    endRound();
}

void GameScene::endRound() {
    AppState& state = ScreenParts::state();
    // checkTasks replaces this with the time TaskChain asks for, which is added to kResultDelay.
    // If it returns 1.5, the result screen comes 1.5 seconds later than usual; with 0 the plain
    // delay applies.
    fResultDelay = 0.0f;
    state.iRoundEnd = 1;
    unschedule(&GameScene::update);
    if (pBgLayer) pBgLayer->endGame();
    // Decoded in the seconds before the result screen shows, not at its first frame.
    ResultLayer::preloadPictures();
    checkTasks();
    scheduleOnce(&GameScene::showResult, fResultDelay + kResultDelay);
}

void GameScene::checkTasks() {
    fResultDelay = TaskChain::checkTasks(this, ScreenParts::state(), Hero::getInstance()->getCount());
}

void GameScene::showResult(float) {
    endGame();
    if (inDuel()) setSceneVisible(false);
    // Chooses the theme of the next round, again 1 to 4. The field reads it at its next reset, so
    // the picture behind the result screen does not change yet.
    ScreenParts::state().iThemeIndex = static_cast<int>(engine::Random::random() & 3u) + 1;
    // Decoded while the result screen shows, not when the next round starts.
    GameBgLayer::prefetchTheme(ScreenParts::state().iThemeIndex);
}

void GameScene::endGame() {
    const int count = Hero::getInstance()->getCount();
    UserDefault::saveIntCf(SettingsKeys::USER_KEY_SCORE, count);
    // The comparison is strict, so equalling the best is no record: with 30 saved, a score of 30
    // changes nothing and 31 sets bNewBest. Nothing saved counts as 0. The flag and the new best
    // are stored before the result layer is created.
    if (UserDefault::getIntCfgByKey(SettingsKeys::USER_KEY_BEST, 0) < count) {
        ScreenParts::state().bNewBest = true;
        UserDefault::saveIntCf(SettingsKeys::USER_KEY_BEST, count);
    }
    if (!getChildByTag(kResultLayerTag))
        if (ResultLayer* result = ResultLayer::create()) addChild(result, kScreenZ, kResultLayerTag);
}

void GameScene::notifaCallExitHelp(engine::Ref*) {
    // Cleared before exitHelp, because the reset in there draws rows by mode and would otherwise
    // queue tutorial rows for the coming round.
    ScreenParts::state().bInHelp = false;
    exitHelp();
    ScreenParts::state().iRoundEnd = 2;
}

void GameScene::exitHelp() {
    AppState& state = ScreenParts::state();
    getChildByTag(kHandTag)->setVisible(false);
    // Counts as true as long as nothing was saved, so a new player is forced through the tutorial.
    // It is read once here and saved as false at the very end, after the round or lookup that was
    // waiting has been requested.
    const bool forced = UserDefault::getBoolCfgByKey(SettingsKeys::TAG_NEED_HELP, true);
    resetInfo();
    unschedule(&GameScene::update);
    if (pBgLayer) {
        pBgLayer->endGame();
        pBgLayer->exitHelp();
    }
    Hero::getInstance()->endAllAnim();
    HostServices::get().doReactive(HostServices::kEventScreenClosed);
    Spring::initAnim();
    removeResultLayer();
    // Where the player goes next depends on iHelpFrom. A voluntary tutorial, or a forced one with
    // 3, returns to the main menu; a forced one with 1 goes straight into a round, and with 2 on
    // to the search for an opponent.
    if (!forced || state.iHelpFrom == 3) {
        addMainLayer();
        setSceneVisible(false);
    }
    setFirstPos();
    if (!forced) return;
    Hero::getInstance()->changeData();
    if (state.iHelpFrom == 1) {
        // setFirstPos has just cleared bReady, and the replay path does not pass through
        // moveBeforeStart, which normally sets it. Without this line the round would run but
        // refuse each touch.
        bReady = true;
        engine::NotificationCenter::getInstance()->postNotification(notify::kGameReplay);
        setSceneVisible(true);
    } else if (state.iHelpFrom == 2) {
        engine::NotificationCenter::getInstance()->postNotification(notify::kPvpInitInfo);
    }
    UserDefault::saveBoolCf(SettingsKeys::TAG_NEED_HELP, false);
}

// Works through the possible screens from the front to the back and acts on the first that
// applies: result screen, running transitions, versus intro, info and about, tutorial, main menu,
// and finally the running round. A new screen has to be placed in this order according to what it
// covers.
void GameScene::keyBackClicked() {
    AppState& state = ScreenParts::state();
    ENGINE_LOG("----==== back");
    if (state.bVSMatched) return;
    // On the result screen an open race radar is closed first. Outside a race the evaluation layer
    // gets the next chance, and when closeOn returns true the player stays here; otherwise the key
    // leads home.
    if (engine::Node* result = getChildByTag(kResultLayerTag)) {
        if (state.bInVS && result->getChildByTag(ResultLayer::kRaceRadarTag)) {
            ENGINE_LOG("====近了吗==");
            result->removeChildByTag(ResultLayer::kRaceRadarTag, true);
        } else if (state.bInVS || !EvaluateLayer::closeOn(result)) {
            engine::NotificationCenter::getInstance()->postNotification(notify::kGameHome);
        }
        return;
    }
    // Moments in which leaving would cut into something under way. The first flag found set is
    // logged and the key press is dropped.
    const struct {
        bool busy;
        const char* line;
    } busy[] = {{state.bInOpenAnim, "----==== inOpenAnim"}, {state.bInInitInfo, "----==== inInitInfo"},
                {state.bCrossing, "----====crossing"},      {state.bDie, "----====die"},
                {state.bHeroMoveX, "----====heromovex"},    {state.bInTouch, "----====intouch"}};
    for (const auto& b : busy) {
        if (b.busy) {
            ENGINE_LOG("%s", b.line);
            return;
        }
    }
    // An intro still sliding in waits for its button as much as one in place: going home must take it
    // away, or it would stay over the main menu with a live start button.
    if (state.bInBeforePK || getChildByTag(kBeforePvpTag)) {
        ENGINE_LOG("----====inbeforepk");
        removeChildByTag(kBeforePvpTag, true);
        notifaCallHome(nullptr);
        return;
    }
    if (state.bInInfo) {
        ENGINE_LOG("----====inInfo");
        return;
    }
    if (state.bInAbout) return;
    if (state.bInHelp) {
        ENGINE_LOG("----====inHelp");
        // The first tutorial is forced: the back key cannot skip it.
        if (!UserDefault::getBoolCfgByKey(SettingsKeys::TAG_NEED_HELP, true)) {
            state.bInHelp = false;
            exitHelp();
            state.iRoundEnd = 2;
        }
        return;
    }
    // In the main menu the key closes the race radar or the task list if one is open, and asks the
    // host to quit when neither is.
    if (!state.bInGame) {
        if (!state.bInMain) return;
        ENGINE_LOG("----====inMain");
        engine::Node* menu = getChildByTag(kMainLayerTag);
        if (menu && menu->getChildByTag(MainLayer::kRaceRadarTag)) {
            menu->removeChildByTag(MainLayer::kRaceRadarTag, true);
            engine::NotificationCenter::getInstance()->postNotification(notify::kUpdateCheckMsg);
        } else if (getChildByTag(MainLayer::kTasksTag)) {
            removeChildByTag(MainLayer::kTasksTag, true);
        } else {
            HostServices::get().toQuitGame();
        }
        return;
    }
    ENGINE_LOG("----====inGame==%d", state.bInVS ? 1 : 0);
    notifaCallHome(nullptr);
    // Comes after notifaCallHome, which leaves bInVS set, so the mode can still be recognised
    // here.
    if (state.bInVS) raceRound.forfeit();
    if (state.bInRevenge) ENGINE_LOG("========= binRevenge");
}

// ---- round loop ----

void GameScene::update(float) {
    // One tick: coin test, wall test or movement, then the tutorial's automatic crossing. After
    // resetInfo the flag keeps a timer that is still scheduled idle.
    if (!bStarted) return;
    AppState& state = ScreenParts::state();
    Hero* hero = Hero::getInstance();
    // Done before the wall test, so a coin touched in the same tick as a deadly wall is still
    // noticed. While one coin is pending no other is looked for, until updateScore has settled it.
    if (hero->isCoinAble() && !bCoinPending && !hero->isDie()) checkCoin();
    if (hero->isCheckable() && !hero->isDie()) {
        bFalling = true;
        checkHit();
        if (hero->isDie()) {
            raceRound.heroDied();
            gameover();
            return;
        }
    } else if (!hero->isDie() && hero->isMoveable()) {
        const float y = hero->getPositionY();
        // The top of the jump: the hero has reached f_top, or its speed has just turned from
        // upward to downward, for example from 3 to -2. From here on bFalling allows a landing.
        if (y >= Hero::f_top || (hero->getLastVec() >= 0 && hero->getVec() <= 0)) {
            bFalling = true;
            hero->showDownFrame();
            hero->setPositionY(y + hero->getVec());
        } else if (!isArriveStartPos() || !bFalling) {
            // Still in the air, or at start height but on the way up. isArriveStartPos is the
            // first part of the condition so that it runs on each such tick, since it may also
            // adjust the gravity.
            hero->setPositionY(hero->getPositionY() + hero->getVec());
        } else {
            Spring* spring = pBgLayer ? pBgLayer->getCurSpring() : nullptr;
            if (spring && spring->isTouchable()) {
                // The landing: the height is set exactly to the start height, so that small
                // overshoots do not add up over many jumps, and hero and spring begin the next
                // bounce.
                bFalling = false;
                hero->setPositionY(Hero::getStartPos().y);
                hero->touchSpring();
                // updateData is called on landings with a count of 11, 16, 21 and so on up to 56,
                // ten steps in all. The lower bound is needed because a count of 6 gives -5, which
                // is divisible by 5 as well.
                const int step = hero->getCount() - 11;
                if (step >= 0 && step <= 45 && step % 5 == 0 && !state.bInHelp) hero->updateData();
                spring->touch();
            } else {
                // No spring to land on, so the hero drops on past the start height and the round
                // ends once it reaches fFallLimitY.
                hero->setPositionY(hero->getPositionY() + hero->getVec());
                if (hero->getPositionY() <= fFallLimitY) {
                    state.bDie = true;
                    raceRound.heroDied();
                    gameover();
                    return;
                }
            }
        }
        // Comes after the movement, so this tick used the old speed and the new one applies from
        // the next.
        hero->updateVec();
    }
    // The tutorial plays itself: while falling through the centre band the hero crosses with the
    // same three steps a touch would trigger, and the hand is shown shortly before.
    if (state.bInHelp && bFalling && hero->isRotateable()) {
        if (bHandAble) checkShowHelpHand();
        if (isArriveCenter()) {
            hero->showCircleFrame();
            updateNextInfo();
            if (pBgLayer) pBgLayer->move();
        }
    }
}

bool GameScene::isArriveStartPos() {
    Hero* hero = Hero::getInstance();
    const float start = Hero::getStartPos().y;
    const float y = hero->getPositionY();
    Spring* spring = pBgLayer ? pBgLayer->getCurSpring() : nullptr;
    // More than a query: when a falling hero is about to reach the start height over a touchable
    // spring, the gravity is adjusted too. For y = 510, speed -8, gravity 2 and start 504, the
    // test gives 500 <= 504, and setTempGravity receives 510 - 8 - 504 = -2, the distance from the
    // start height after this tick's move.
    if (spring && spring->isTouchable() && bFalling && y >= start &&
        y + hero->getVec() - hero->getGravity() <= start)
        hero->setTempGravity(y + hero->getVec() - start);
    return y <= start;
}

bool GameScene::isArriveCenter() const {
    const float y = Hero::getInstance()->getPositionY();
    // The band is 40 high, so a fall of up to 40 per tick cannot jump over it. On a height of 1920
    // it reaches from 1132 to 1172.
    const float band = visibleSize().height * 0.6f;
    return y >= band - 20 && y <= band + 20;
}

void GameScene::checkShowHelpHand() {
    Hero* hero = Hero::getInstance();
    // Looks about two ticks ahead so that the hand appears before the crossing. On a height of
    // 1920 the limit is 1172: y = 1200 with speed -12 and gravity 1 gives 1179, too early; the
    // next tick, 1188 with -13, gives 1165 and shows the hand.
    const float ahead = hero->getPositionY() + 2 * hero->getVec() + 3 * hero->getGravity();
    if (ahead > visibleSize().height * 0.6f + 20) return;
    // Keeps the hand from being started again while it is on screen; setHandUnable releases it.
    bHandAble = false;
    engine::Node* hand = getChildByTag(kHandTag);
    hand->setVisible(true);
    // Without the animation nothing would ever hide the hand, so setHandUnable is called directly
    // and it disappears at once.
    if (pHandPoint)
        hand->runAction(pHandPoint.get());
    else
        setHandUnable(hand);
}

// Hides the hand and, despite its name, allows it to be shown again. It is the last step of the
// pointing sequence and ignores the node it is given.
void GameScene::setHandUnable(engine::Node*) {
    getChildByTag(kHandTag)->setVisible(false);
    bHandAble = true;
}

void GameScene::checkHit() {
    // Walls cannot kill in the tutorial.
    if (ScreenParts::state().bInHelp || !pBgLayer) return;
    Wall* wall = pBgLayer->getCurWall();
    if (!wall) return;
    Hero* hero = Hero::getInstance();
    const engine::Point p = hero->getPosition();
    // The hero is tested with two points, not its whole picture: one above and one below its
    // centre, both slightly ahead. On a height of 1920, x is 48 and the points lie at (12, 48) and
    // (12, -48). update() reads isDie right after this call.
    const float x = visibleSize().height * 0.025f;
    if (wall->isContainPos(p + engine::Point{x / 4, x}) || wall->isContainPos(p + engine::Point{x / 4, -x}))
        hero->setDie();
}

void GameScene::checkCoin() {
    if (!pBgLayer) return;
    Wall* wall = pBgLayer->getCurWall();
    if (!wall) return;
    const engine::Point p = Hero::getInstance()->getPosition();
    const float x = visibleSize().height * 0.025f;
    // The same two heights as in checkHit, but a little further back: 12 - 4.8 = 7.2 ahead on a
    // height of 1920. No result is used here; bCoinPending is set when kUpdateCoin arrives.
    wall->checkGetCoin(p + engine::Point{x / 4 - x / 10, x}, p + engine::Point{x / 4 - x / 10, -x});
}

// Just notes the coin. It is paid out with the next score update outside a duel, so number and
// score change together.
void GameScene::receiveCoinMSG(engine::Ref*) {
    bCoinPending = true;
}

void GameScene::receiveScoreMSG(engine::Ref*) {
    updateScore(Hero::getInstance()->getCount());
}

void GameScene::updateScore(int count) {
    AppState& state = ScreenParts::state();
    TaskChain::countScore(state, count);
    // Race and plain rounds share this path, and a pending coin is settled here. The flag is
    // cleared first, which lets update() look for the next coin.
    if (!inDuel()) {
        setLabel(getChildByTag(kScorePanelTag)->getChildByTag(kScoreLabelTag), count);
        raceRound.setScore(count);
        if (bCoinPending) {
            bCoinPending = false;
            updateCoin();
        }
        return;
    }
    setLabel(getChildByTag(kPlayerPanelTag)->getChildByTag(kScoreLabelTag), count);
    engine::Node* enemy = getChildByTag(kEnemyPanelTag);
    // The opponent's number climbs along with the player's, one per score update, and stops at its
    // final value. Against a score of 5 it shows 1 to 5 while the player makes 5 points; a count
    // of 0 puts the label back to 0.
    if (count > 0) {
        if (iEnemyShown < state.iEnemyScore) {
            ++iEnemyShown;
            setLabel(enemy->getChildByTag(kScoreLabelTag), iEnemyShown);
        }
    } else {
        setLabel(enemy->getChildByTag(kScoreLabelTag), 0);
    }
    // True at exactly one count, so the cover and the sound come once: against 5, at the player's
    // sixth point.
    if (count > 0 && count == state.iEnemyScore + 1) {
        enemy->getChildByTag(kKoCoverTag)->setVisible(true);
        ScreenParts::playEffect("Music/KO.mp3");
    }
}

void GameScene::updateCoin() {
    // The saved number is the source, not the label, and the new value is written at once, so a
    // coin is kept even if the round is abandoned.
    const int coins = UserDefault::getIntCfgByKey(SettingsKeys::USERDATA_BIAONUM, 0) + 1;
    UserDefault::saveIntCf(SettingsKeys::USERDATA_BIAONUM, coins);
    setLabel(getChildByTag(kCoinPanelTag)->getChildByTag(kCoinLabelTag), coins);
    TaskChain::countCoin(ScreenParts::state());
}

void GameScene::getNextInfo() {
    AppState& state = ScreenParts::state();
    WallInfo* row = nullptr;
    // The order of the tests decides when several flags are set: tutorial before race, race before
    // duel or revenge, then the normal course. A caller has to settle the flags before it asks for
    // rows.
    if (state.bInHelp)
        row = course.nextHelp(iHelpIndex);
    else if (state.bInVS)
        row = course.nextRace(iVsCourse, state.iCourseCursor);
    else if (state.bInPVP || state.bInRevenge)
        row = course.nextDuel(state.iEnemyTollgate, state.iCourseCursor);
    else
        row = course.nextNormal(state.iCourseCursor);
    state.arrWallInfos.emplace_back(row);
}

void GameScene::resetAllInfo() {
    // Starts the current mode's course from its beginning with the three rows the field needs for
    // its first walls and springs.
    ScreenParts::state().arrWallInfos.clear();
    iHelpIndex = 0;
    ScreenParts::state().iCourseCursor = 0;
    for (int i = 0; i < 3; ++i)
        getNextInfo();
}

void GameScene::updateNextInfo() {
    // Each crossing needs one new row. Earlier rows are dropped first, so the queue holds nothing
    // but the row for this crossing when the field moves.
    ScreenParts::state().arrWallInfos.clear();
    getNextInfo();
}

bool GameScene::ccTouchBegan(engine::Touch*, engine::Event*) {
    AppState& state = ScreenParts::state();
    // The tutorial crosses by itself and takes no touches. Before bReady is set the hero is still
    // in its menu pose or sliding.
    if (state.bInHelp || !bReady) return false;
    // A touch that finds a prepared but unstarted round starts it and does not count as a
    // crossing.
    if (!bStarted) {
        bStarted = true;
        startGame();
        return false;
    }
    Hero* hero = Hero::getInstance();
    // Crossing is possible while the hero can turn and is not below its landing height. bCrossing
    // blocks the back key, and the new row is queued before the field begins to move.
    if (hero->isRotateable() && hero->getPositionY() >= Hero::getStartPos().y) {
        state.bCrossing = true;
        hero->showCircleFrame();
        updateNextInfo();
        if (pBgLayer) pBgLayer->move();
    }
    return true;
}

// ---- online modes ----

void GameScene::initPkInfo(engine::Ref*) {
    // Duels are played without coins, so they are taken off the field before the opponent is
    // looked up. The answer comes back later through onHttpRequestCompleted; going home in the
    // meantime gives the lookup up.
    if (pBgLayer) pBgLayer->removeCoin();
    duelLookup.start(this, [this](const engine::HttpResponse& reply) { onHttpRequestCompleted(reply); });
}

void GameScene::onHttpRequestCompleted(const engine::HttpResponse& reply) {
    DuelLookup::read(reply, this, {[this] { opponentFound(); }, [this] { lookupFailed(); }});
}

void GameScene::opponentFound() {
    // With a result screen open, the duel was asked for from there: it is told by message, and the
    // mode flags stay untouched. Otherwise the request came without one and the scene switches to
    // duel mode itself.
    if (getChildByTag(kResultLayerTag)) {
        engine::NotificationCenter::getInstance()->postNotification(notify::kPvpInitSuccess);
        return;
    }
    AppState& state = ScreenParts::state();
    state.bInPVP = true;
    state.bInVS = state.bVSTimeOut = false;
    // A duel after a revenge match must not be taken for another revenge match by the result screen.
    state.bInRevenge = false;
    notifaCallPVP(nullptr);
}

void GameScene::lookupFailed() {
    // After the tutorial that the versus button forced first, neither the main menu nor the result
    // screen is there to take the player back: the menu returns.
    if (!getChildByTag(kMainLayerTag) && !getChildByTag(kResultLayerTag)) notifaCallHome(nullptr);
}

void GameScene::notifaCallPVP(engine::Ref*) {
    AppState& state = ScreenParts::state();
    state.bInGame = true;
    removeChildByTag(kMainLayerTag, true);
    // Moves hero and spring into place behind the intro without starting. The round begins when
    // kGamePlay reaches notifaCallBack, which also takes the intro away.
    slideToStartColumn(false);
    if (auto* name =
            dynamic_cast<engine::LabelProtocol*>(getChildByTag(kEnemyPanelTag)->getChildByTag(kNameLabelTag)))
        name->setString(state.strEnemyName);
    showVersusIntro();
    // Cleared last: until the intro is up, this flag makes the back key do nothing.
    state.bInInitInfo = false;
}

void GameScene::notifaCallPVPReplay(engine::Ref*) {
    introFromResult();
    if (ScreenParts::state().bInVS) {
        raceRound.restClock();
        ENGINE_LOG("===重玩vs===");
    }
}

void GameScene::initRevengeInfo(engine::Ref*) {
    // The record is already here; the indicator only flashes, as the lookup's would.
    WaitIndicator::show(this);
    if (pBgLayer) pBgLayer->removeCoin();
    WaitIndicator::remove(this);
    getRevengeReady();
}

void GameScene::getRevengeReady() {
    // The success message is posted when the record could be taken over into the app state;
    // otherwise nothing is announced.
    if (RevengeRecord::takeFromHost(ScreenParts::state()))
        engine::NotificationCenter::getInstance()->postNotification(notify::kRevengeInitSuccess);
}

void GameScene::revengeReplay(engine::Ref*) {
    introFromResult();
}

void GameScene::introFromResult() {
    // Shared by the duel, race and revenge replays. The mode flags stay as they were, so the reset
    // draws rows for the same mode and setSceneVisible hides that mode's panels until
    // moveBeforeStart shows them again.
    ScreenParts::state().bInGame = true;
    Spring::initAnim();
    resetInfo();
    setSceneVisible(false);
    removeResultLayer();
    showVersusIntro();
}

void GameScene::showVersusIntro() {
    // The tag is how notifaCallBack removes the intro when the round starts and how the back key
    // recognises that one is open.
    if (BeforePVPLayer* intro = BeforePVPLayer::create()) addChild(intro, kScreenZ, kBeforePvpTag);
    ScreenParts::state().bInOpenAnim = false;
}

} // namespace game
