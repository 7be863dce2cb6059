/*
 * Runs the main menu: title, buttons and badges, the ways into a round, and the answers of server
 * and host. A press passes the guards in doMenu, plays its animation and is carried out in
 * menuCallBack. Round starts set the mode flags in the app state, which outlives the menu, and end
 * in a posted notification. Host answers arrive as flags in that same state, which updatexin polls
 * while the menu is on the stage; other results arrive as notifications. bClickable, bClickArmed
 * and bStarting together decide whether a press counts.
 */
#include "game/menus/MainLayer.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/HeroRoster.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/kit/Hero.h"
#include "game/kit/ScreenParts.h"
#include "game/menus/AboutLayer.h"
#include "game/online/BadgePoll.h"
#include "game/online/PendingReport.h"
#include "game/online/PlayerInfoLayer.h"
#include "game/online/ServerRequest.h"
#include "game/online/ShowLeiDaLayer.h"
#include "game/progress/HeroFamily.h"
#include "game/progress/TasksLayer.h"
#include "game/resources/SoundManager.h"

#include <optional>
#include <string>

namespace game {

namespace {

using Keys = SettingsKeys;

constexpr float kTitleDrop = 96.0f;
constexpr float kEdgeInset = 36.0f;
constexpr float kRosterInset = 40.0f;
constexpr float kStackGap = 40.0f;
constexpr float kSoundDrop = 168.0f;
constexpr float kPlayOffset = 5.5f; // the two big buttons stand W / 5.5 either side of the middle
constexpr float kPlayLift = 16.0f;  // of 1920
constexpr float kBob = 24.0f;
constexpr int kHeroZ = 1;
constexpr const char* kMusicOn = "index/img_btn_music.png";
constexpr const char* kMusicOff = "index/img_btn_music1.png";

// A missing key reads as false, so the tutorial is forced only once the flag has been stored.
bool helpNeeded() {
    return UserDefault::getBoolCfgByKey(Keys::TAG_NEED_HELP, false);
}

engine::MenuItemImage* makeButton(MainLayer* layer, const char* file) {
    return engine::MenuItemImage::create(file, file, layer, &MainLayer::doMenu);
}

// Stacked above another button, 40 points clear of it.
engine::Point above(const engine::Node* below, const engine::Node* item) {
    // Adds both half heights because buttons are placed by their centres: an item 60 high over a
    // button 100 high at y 300 goes to 300 + 50 + 30 + 40 = 420. The lower button must already
    // have its position.
    return {below->getPositionX(), below->getPositionY() + below->getContentSize().height / 2 +
                                       item->getContentSize().height / 2 + kStackGap};
}

// The two moves are relative and cancel out, so the button is back at its own place after each
// cycle and does not drift.
engine::RepeatForever* bobbing(float down, float up) {
    return engine::RepeatForever::create(engine::Sequence::create(engine::MoveBy::create(down, {0, -kBob}),
                                                                  engine::MoveBy::create(up, {0, kBob})));
}

} // namespace

MainLayer* MainLayer::create() {
    auto* layer = new MainLayer();
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // These observers live as long as the layer, so they are heard even while another scene covers
    // the menu; the destructor drops them. The two for closing overlays come and go with onEnter
    // and onExit.
    center->addObserver(layer, &MainLayer::getPVPInfoFail, notify::kPvpInitFail);
    center->addObserver(layer, &MainLayer::updateNewHeroInfo, notify::kUpdateNewHero);
    center->addObserver(layer, &MainLayer::startRevenge, notify::kRevengeInitSuccess);
    center->addObserver(layer, &MainLayer::updateMsg, notify::kUpdateCheckMsg);
    center->addObserver(layer, &MainLayer::startVS, notify::kVsInitSuccess);
    center->addObserver(layer, &MainLayer::showLeiDaAgain, notify::kVsShowLeiDaMain);
    return finishCreate(layer, layer->init());
}

MainLayer::~MainLayer() {
    // The notification centre must not be left with a pointer to a destroyed layer.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

bool MainLayer::init() {
    if (!Layer::init()) return false;
    setTouchPriority(ScreenParts::kModalTouchPriority);
    setTouchEnabled(true);
    return true;
}

void MainLayer::onEnter() {
    Layer::onEnter();
    bClickable = true;
    // The layer enters again whenever a scene pushed over it is popped. The menu's tag shows that
    // the children are still there; building twice would stack a second set and redirect the badge
    // pointers.
    if (getChildByTag(kMenuTag) == nullptr) {
        initSprite();
        initMenu();
    }
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, &MainLayer::listenClickable, notify::kExitInfo);
    center->addObserver(this, &MainLayer::listenClickable, notify::kExitAbout);
    ScreenParts::state().bInMain = true;
    const int stored = UserDefault::getIntCfgByKey(Keys::USER_CURHERO, 0);
    // Checked at each entry, so a hero chosen while another scene was up appears as soon as the
    // menu is back.
    if (stored != Hero::getInstance()->getIndex()) showHero(stored);
    schedule(&MainLayer::updatexin);
}

void MainLayer::onExit() {
    unschedule(&MainLayer::updatexin);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->removeObserver(this, notify::kExitInfo);
    center->removeObserver(this, notify::kExitAbout);
    Layer::onExit();
    // The scene may be torn down after the application object is gone.
    if (AppState* app = AppState::current()) app->bInMain = false;
}

bool MainLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

// changeHero also takes the old hero out of the scene, so the new one has to be added here. It
// becomes a sibling of this layer, not a child, and therefore does not go away with the menu.
void MainLayer::showHero(int n) {
    Hero* hero = Hero::changeHero(n);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Node* gameScene = getParent()) gameScene->addChild(hero, kHeroZ);
    hero->setPosition(visible.width / 2, Hero::startPos.y);
}

// ---- building ----

void MainLayer::initSprite() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Sprite* title = ScreenParts::picture(CommFunc::GetLanFileName("index/img_title"));
    title->setPosition(window.width / 2, window.height - title->getContentSize().height / 2 - kTitleDrop);
    addChild(title, 1, kTitleTag);
    bStarting = false;
}

void MainLayer::initMenu() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float W = window.width;
    const float H = window.height;
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    menu->setTouchPriority(ScreenParts::kMenuTouchPriority);
    auto add = [menu](engine::MenuItemImage* item, int tag) {
        menu->addChild(item, 0, tag);
        return item;
    };
    auto size = [](const engine::Node* item) { return item->getContentSize(); };

    engine::MenuItemImage* exit = add(makeButton(this, "index/img_btn_exit.png"), kExitTag);
    // The centre sits one full button height below the top edge, which leaves half a height free
    // above the button.
    exit->setPosition(size(exit).width / 2 + kEdgeInset, H - size(exit).height);
    engine::MenuItemImage* more = add(makeButton(this, "index/img_btn_more.png"), kMoreTag);
    more->setPosition(W - size(more).width / 2 - kEdgeInset, exit->getPositionY());

    engine::MenuItemImage* help = add(makeButton(this, "index/img_btn_help.png"), kHelpTag);
    // The left column is built from here: profile and about stack upwards, sound hangs 168 points
    // below. The order matters, since above() reads the position of the button underneath.
    help->setPosition(size(help).width / 2 + kEdgeInset, H / 7);
    engine::MenuItemImage* profile = add(makeButton(this, "index/img_btn_info.png"), kProfileTag);
    profile->setPosition(above(help, profile));
    engine::MenuItemImage* about = add(makeButton(this, "index/img_btn_about.png"), kAboutTag);
    about->setPosition(above(profile, about));
    const bool music = UserDefault::getBoolCfgByKey(Keys::KEY_MUSIC, false);
    engine::MenuItemImage* sound = add(makeButton(this, music ? kMusicOn : kMusicOff), kSoundTag);
    sound->setPosition(help->getPositionX(), help->getPositionY() - kSoundDrop);

    engine::MenuItemImage* roster = add(makeButton(this, "index/img_btn_hero.png"), kRosterTag);
    roster->setPosition(W - size(roster).width / 2 - kRosterInset, sound->getPositionY());
    engine::MenuItemImage* tasks = add(makeButton(this, "index/img_btn_tasks.png"), kTasksButtonTag);
    tasks->setPosition(above(roster, tasks));
    engine::MenuItemImage* revenge = add(makeButton(this, "index/img_btn_message.png"), kRevengeTag);
    // Uses the full height of the tasks button instead of two halves, which equals above() when
    // both pictures are equally tall.
    revenge->setPosition(tasks->getPositionX(), tasks->getPositionY() + size(tasks).height + kStackGap);
    engine::MenuItemImage* race = add(makeButton(this, "index/img_btn_vs.png"), kRaceTag);
    race->setPosition(above(revenge, race));

    // The lift scales with the window: at a height of 960 it is 16 * 960 / 1920 = 8, so the line
    // is at 488.
    const float bigY = H / 2 + kPlayLift * H / GameApplication::kDesignHeight;
    engine::MenuItemImage* play = add(makeButton(this, "index/btn_play.png"), kPlayTag);
    // Anchored at the bottom middle, as is the other big button, so both stand on the same line
    // even if their pictures differ in height.
    play->setAnchorPoint({0.5f, 0.0f});
    play->setPosition(W / 2 + W / kPlayOffset, bigY);
    play->runAction(bobbing(4.0f, 2.0f));
    engine::MenuItemImage* versus = add(makeButton(this, "index/btn_pvp.png"), kVersusTag);
    versus->setAnchorPoint({0.5f, 0.0f});
    versus->setPosition(W / 2 - W / kPlayOffset, bigY);
    // This cycle takes 5 seconds and that of the play button 6, so the two drift in and out of
    // step.
    versus->runAction(bobbing(2.0f, 3.0f));

    addChild(menu, 1, kMenuTag);

    // The badges exist before the polls below are sent, because the answers light them. As
    // children of their buttons they also slide out with them in openAnim.
    pNewHeroBadge = addBadge(roster, kNewHeroLabelTag, 0.6f);
    pMsgBadge = addBadge(revenge, kMsgLabelTag, 0.7f);
    pRaceBadge = addBadge(race, kRaceLabelTag, 0.7f);
    const int fresh = countNewHeroes();
    if (fresh > 0) {
        // The cast relies on addBadge having put a bitmap label under this tag; the count replaces
        // its "!".
        static_cast<engine::LabelBMFont*>(pNewHeroBadge->getChildByTag(kNewHeroLabelTag))
            ->setString(std::to_string(fresh));
        pNewHeroBadge->setVisible(true);
    }
    checkMessage();
    checkWorldRace();
}

engine::Sprite* MainLayer::addBadge(engine::Node* button, int labelTag, float labelScale) {
    engine::Sprite* badge = ScreenParts::picture("index/shop_tips.png");
    const engine::Size own = badge->getContentSize();
    const engine::Size host = button->getContentSize();
    // The centre lies a third of the badge's size inside the upper right corner: a badge 60 wide
    // on a button 150 wide is centred at x 130.
    badge->setPosition(host.width - own.width / 3, host.height - own.height / 3);
    engine::LabelBMFont* mark = ScreenParts::label("!", "font_2.fnt");
    mark->setScale(labelScale);
    mark->setPosition(own.width / 2, own.height / 2);
    badge->addChild(mark, 0, labelTag);
    // Stays hidden until a count or a poll answer gives it something to tell.
    badge->setVisible(false);
    button->addChild(badge);
    return badge;
}

int MainLayer::countNewHeroes() {
    int fresh = 0;
    for (const HeroRoster::Row& row : HeroRoster::rows()) {
        const bool marked = UserDefault::getBoolCfgByKey(Keys::heroNew(row.hero).c_str(), false);
        ENGINE_LOG("======= new %d", marked ? 1 : 0);
        fresh += marked ? 1 : 0;
    }
    return fresh;
}

void MainLayer::updateNewHeroInfo(engine::Ref*) {
    const int fresh = countNewHeroes();
    if (pNewHeroBadge == nullptr) return;
    // With nothing new left the badge goes, and the pointer is cleared with it, since the removal
    // may destroy the sprite. Later calls then stop at the null check above.
    if (fresh == 0) {
        pNewHeroBadge->removeFromParent();
        pNewHeroBadge = nullptr;
        return;
    }
    static_cast<engine::LabelBMFont*>(pNewHeroBadge->getChildByTag(kNewHeroLabelTag))
        ->setString(std::to_string(fresh));
}

// Ends the block that the about and profile buttons set when they open their layer; without this
// call doMenu would go on dropping presses.
void MainLayer::listenClickable(engine::Ref*) {
    bClickable = true;
}

// Undoes the bStarting that the versus press set before asking for the duel, so the menu takes
// presses again.
void MainLayer::getPVPInfoFail(engine::Ref*) {
    bClickArmed = true;
    bStarting = false;
}

// ---- presses ----

void MainLayer::doMenu(engine::Node* item) {
    // The race radar and the tasks screen block presses simply by being present under their tags,
    // so nothing needs resetting when they close. The about and profile layers use bClickable
    // instead, which has to be set back.
    if (getChildByTag(kRaceRadarTag) != nullptr) return;
    if (getParent() != nullptr && getParent()->getChildByTag(kTasksTag) != nullptr) return;
    if (!bClickable) return;
    ScreenParts::playEffect(ScreenParts::kClickSound);
    // Disarmed here and armed again in menuCallBack, so a second press during the animation still
    // clicks but cannot carry out an action twice.
    if (!bClickArmed) return;
    bClickArmed = false;
    if (bStarting) return;
    if (item->getTag() == kPlayTag) item->stopAllActions();
    // From a start button's press on, the back key waits for the round (or the menu) to settle instead of
    // quitting while the round starts.
    if (item->getTag() == kPlayTag || item->getTag() == kVersusTag || item->getTag() == kHelpTag)
        ScreenParts::state().bInOpenAnim = true;
    CommFunc::doBlackAnim(item, this, &MainLayer::menuCallBack, nullptr, 0.0f);
}

// Sets all the mode flags, not just the tutorial's: the race and revenge buttons leave theirs set
// in the app state, and a local round would otherwise start with a leftover mode. bStarting then
// makes doMenu turn down further presses.
void MainLayer::startLocally(bool help) {
    AppState& app = ScreenParts::state();
    app.bInHelp = help;
    app.bInPVP = false;
    app.bInVS = false;
    app.bVSTimeOut = false;
    app.bInRevenge = false;
    bStarting = true;
}

void MainLayer::menuCallBack(engine::Node* item) {
    item->stopAllActions();
    // Armed again before the tag is looked at, for the buttons that leave the menu usable. The
    // round starts below rely on bStarting from here on.
    bClickArmed = true;
    AppState& app = ScreenParts::state();
    HostServices& host = HostServices::get();
    // The delay gives openAnim time to move the menu away before the round is announced.
    const auto playSoon = [this] {
        runAction(engine::Sequence::create(engine::DelayTime::create(kPlayDelay),
                                           engine::CallFunc::create(this, &MainLayer::palyGame)));
    };
    switch (item->getTag()) {
    case kPlayTag:
    case kVersusTag: {
        const bool play = item->getTag() == kPlayTag;
        if (helpNeeded()) {
            // Keeps which button led into the tutorial: 1 for play, 2 for versus, and 3 for the
            // help button further down, which sets it only while the tutorial is still due.
            app.iHelpFrom = play ? 1 : 2;
            startLocally(true);
            openAnim();
            Hero::getInstance()->setOpacity(0);
            playSoon();
        } else if (play) {
            startLocally(false);
            openAnim();
            playSoon();
        } else {
            // The duel lookup has its own answer to the back key.
            app.bInOpenAnim = false;
            app.bInHelp = false;
            // The menu does not slide away yet, because the lookup may fail; getPVPInfoFail then
            // clears this flag.
            bStarting = true;
            engine::NotificationCenter::getInstance()->postNotification(notify::kPvpInitInfo);
        }
        break;
    }
    case kHelpTag:
        Hero::getInstance()->setOpacity(0);
        if (helpNeeded()) app.iHelpFrom = 3;
        startLocally(true);
        // The tutorial always runs with hero 1.
        if (Hero::getInstance()->getIndex() != 1) showHero(1);
        // Posted at once, without openAnim or the delay that the play button uses.
        engine::NotificationCenter::getInstance()->postNotification(notify::kGamePlay);
        break;
    case kSoundTag: {
        SoundManager* sound = ScreenParts::sound();
        // Without a sound manager the stored setting tells the current state, so the button still
        // toggles. Only music is read, but music and effects are both written, so they end up
        // equal even if they differed before.
        const bool wasOn =
            sound != nullptr ? sound->isMusicEnabled() : UserDefault::getBoolCfgByKey(Keys::KEY_MUSIC, false);
        if (sound != nullptr) {
            sound->setMusicEnabled(!wasOn);
            sound->setEffectEnabled(!wasOn);
        }
        UserDefault::saveBoolCf(Keys::KEY_MUSIC, !wasOn);
        UserDefault::saveBoolCf(Keys::KEY_EFFECT, !wasOn);
        if (auto* button = dynamic_cast<engine::MenuItemSprite*>(item)) {
            const char* file = wasOn ? kMusicOff : kMusicOn;
            // Each state gets a sprite of its own, since a node can have only one parent. Both are
            // replaced, or the old picture would show again while the button is held.
            button->setNormalImage(ScreenParts::picture(file));
            button->setSelectedImage(ScreenParts::picture(file));
        }
        break;
    }
    case kTasksButtonTag:
        if (getParent() != nullptr) getParent()->addChild(TasksLayer::create(), kOverlayZ, kTasksTag);
        break;
    case kAboutTag:
        // Presses stay refused until the layer's exit notification reaches listenClickable.
        bClickable = false;
        if (getParent() != nullptr) getParent()->addChild(AboutLayer::create(), kOverlayZ);
        break;
    case kRaceTag:
        app.bInHelp = false;
        app.bInPVP = false;
        app.bInRevenge = false;
        app.bVSTimeOut = false;
        // Race and revenge send the host the same event, so these flags are what tells them apart:
        // answerMessageBox branches on bInVS and bInRevenge. They are set before the host is
        // asked.
        app.bInVS = true;
        app.iLeiDaFrom = 1;
        host.doReactive(HostServices::kEventAskMenuPage);
        break;
    case kRevengeTag:
        app.bInHelp = false;
        app.bInPVP = false;
        app.bInVS = false;
        app.bInRevenge = true;
        host.doReactive(HostServices::kEventAskMenuPage);
        break;
    case kMoreTag:
        host.doReactive(HostServices::kEventMenuButton);
        break;
    case kExitTag:
        host.toQuitGame();
        break;
    case kRosterTag:
        // Pushing keeps this scene underneath, so the menu is not rebuilt on return; onEnter only
        // picks up a changed hero.
        engine::Director::getInstance()->pushScene(HeroFamily::scene());
        break;
    case kProfileTag:
        bClickable = false;
        if (getParent() != nullptr) getParent()->addChild(PlayerInfoLayer::create(), kOverlayZ);
        break;
    default:
        break;
    }
}

void MainLayer::openAnim() {
    // Set here as well as in doMenu, because a race or revenge round gets here from a notification
    // and not from a start button's press.
    ScreenParts::state().bInOpenAnim = true;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    if (engine::Node* title = getChildByTag(kTitleTag))
        title->runAction(engine::MoveBy::create(kOpenAnimTime, {0, window.height}));
    // A bobbing button would hold its place against the move, so the bobbing ends here.
    engine::Node* menu = getChildByTag(kMenuTag);
    if (menu == nullptr) return;
    const struct {
        int tag;
        float dx;
    } moves[] = {{kHelpTag, -1},       {kSoundTag, -1},  {kVersusTag, -1}, {kProfileTag, -1},
                 {kAboutTag, -1},      {kExitTag, -1},   {kRosterTag, 1},  {kPlayTag, 1},
                 {kTasksButtonTag, 1}, {kRevengeTag, 1}, {kRaceTag, 1},    {kMoreTag, 1}};
    // Each button travels a full window width towards its side, which takes it off the screen
    // wherever it stood: in a window 1080 wide, one at x 200 ends at -880. A button added to the
    // menu needs an entry here, or it stays behind.
    for (const auto& move : moves) {
        engine::Node* button = menu->getChildByTag(move.tag);
        if (button == nullptr) continue;
        button->stopAllActions();
        button->runAction(engine::MoveBy::create(kOpenAnimTime, {move.dx * window.width, 0}));
    }
}

void MainLayer::startRevenge(engine::Ref*) {
    AppState& app = ScreenParts::state();
    app.bInRevenge = true;
    app.bInPVP = false;
    leaveForIntro();
}

void MainLayer::startVS(engine::Ref*) {
    // Keeps the layer alive to the end of the method, even if one of the calls below drops the
    // last other reference.
    engine::RefPtr<MainLayer> keep(this);
    AppState& app = ScreenParts::state();
    app.bInVS = true;
    app.bVSTimeOut = false;
    leaveForIntro();
    if (getChildByTag(kRaceRadarTag) != nullptr) {
        ENGINE_LOG("-------starVs-----");
        removeChildByTag(kRaceRadarTag, true);
    }
}

// The counterpart of startLocally for race and revenge rounds. The caller has set the mode
// already, so only the tutorial flag is cleared before the menu slides out and, after the delay,
// the round is announced with kPvpPlay.
void MainLayer::leaveForIntro() {
    AppState& app = ScreenParts::state();
    app.bInHelp = false;
    bStarting = true;
    openAnim();
    app.bInInitInfo = false;
    runAction(engine::Sequence::create(engine::DelayTime::create(kPlayDelay), engine::CallFunc::create([] {
                                           engine::NotificationCenter::getInstance()->postNotification(
                                               notify::kPvpPlay);
                                       })));
}

void MainLayer::palyGame() {
    engine::NotificationCenter::getInstance()->postNotification(notify::kGamePlay);
}

// ---- server polls and the host's answers ----

void MainLayer::checkMessage() {
    BadgePoll::send(BadgePoll::Kind::Message, this,
                    [this](const engine::HttpResponse& r) { onBattleRequestCompleted(r); });
}

void MainLayer::checkWorldRace() {
    BadgePoll::send(BadgePoll::Kind::Race, this,
                    [this](const engine::HttpResponse& r) { onWorldRaceRequestCompleted(r); });
}

void MainLayer::updateMsg(engine::Ref*) {
    checkWorldRace();
    ENGINE_LOG("=更新感叹号用的===");
    checkMessage();
}

void MainLayer::onBattleRequestCompleted(const engine::HttpResponse& response) {
    std::optional<bool> lit = BadgePoll::read(BadgePoll::Kind::Message, response);
    // An empty result leaves the badge as it was; only a definite answer shows or hides it.
    if (lit && pMsgBadge != nullptr) pMsgBadge->setVisible(*lit);
}

void MainLayer::onWorldRaceRequestCompleted(const engine::HttpResponse& response) {
    std::optional<bool> lit = BadgePoll::read(BadgePoll::Kind::Race, response);
    if (lit && pRaceBadge != nullptr) pRaceBadge->setVisible(*lit);
}

void MainLayer::updatexin(float) {
    AppState& app = ScreenParts::state();
    // exchange reads and clears a flag in one step, so each request is taken once and one raised
    // in between is kept for the next frame. Acquire makes what the setting thread wrote before a
    // release store of the flag visible here.
    constexpr auto acquire = std::memory_order_acquire;
    // The argument is read only after its flag has been taken; the other way round, it could
    // belong to an earlier answer.
    if (app.bOpenGameMsgBox.exchange(false, acquire)) answerMessageBox(app.bGameMsgBoxArg.load());
    if (app.bGoLeiDaMain.exchange(false, acquire)) showLeiDa();
    if (app.bCheckVsMsg.exchange(false, acquire)) checkWorldRace();
    // When a revenge request is taken, the message flag is not touched and waits for a later
    // frame.
    if (app.bGoRevengeMain.exchange(false, acquire)) {
        goPkRevenge();
    } else if (app.bUpdateMessageTag.exchange(false, acquire)) {
        ENGINE_LOG("====更新==邮件==");
        checkMessage();
    }
}

// The flags set by the last race or revenge press decide what the answer means. The race is looked
// at first, and with neither flag set the answer is dropped.
void MainLayer::answerMessageBox(bool arg) {
    const AppState& app = ScreenParts::state();
    HostServices& host = HostServices::get();
    if (app.bInVS) {
        if (!arg) {
            host.doReactiveToast(ScreenParts::text("racebtn_net"));
            return;
        }
        host.doOpenMessageVS(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0), 0);
        if (pRaceBadge != nullptr) pRaceBadge->setVisible(false);
    } else if (app.bInRevenge) {
        // A stored report is looked up only when the argument is true. With none to send, the
        // message page opens right away; otherwise the report goes first and onTijiaoCompleted
        // opens the page.
        std::optional<std::string> pending = arg ? PendingReport::pending() : std::nullopt;
        if (!pending) {
            tijiaoOver();
            return;
        }
        ServerRequest::send(std::move(*pending), this,
                            [this](const engine::HttpResponse& r) { onTijiaoCompleted(r); });
    }
}

void MainLayer::onTijiaoCompleted(const engine::HttpResponse& response) {
    const PendingReport::Outcome outcome = PendingReport::readResend(PendingReport::From::MainMenu, response);
    // The menu left meanwhile: the report is settled, but nothing is shown over what came next.
    if (!isRunning()) return;
    PendingReport::tell(outcome);
    // After a failure the message page is not opened and its badge keeps its state.
    if (outcome == PendingReport::Outcome::Failed) return;
    runAction(engine::Sequence::create(engine::DelayTime::create(kTijiaoOverDelay),
                                       engine::CallFunc::create(this, &MainLayer::tijiaoOver)));
}

// Opening the page counts as having seen the messages, so the badge goes dark until a poll lights
// it again.
void MainLayer::tijiaoOver() {
    HostServices::get().doOpenMessage(0);
    if (pMsgBadge != nullptr) pMsgBadge->setVisible(false);
}

void MainLayer::showLeiDa() {
    // An earlier radar goes first, so at most one is found under the tag that doMenu and startVS
    // look up.
    removeChildByTag(kRaceRadarTag, true);
    addChild(ShowLeiDaLayer::create(), ShowLeiDaLayer::kZ, kRaceRadarTag);
}

void MainLayer::showLeiDaAgain(engine::Ref*) {
    showLeiDa();
}

// Only posts the request; the menu stays as it is until kRevengeInitSuccess reaches startRevenge.
void MainLayer::goPkRevenge() {
    engine::NotificationCenter::getInstance()->postNotification(notify::kRevengeInitInfo);
}

} // namespace game
