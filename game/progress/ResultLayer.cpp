/*
 * Builds and runs the screen shown after a round: score panel, banner, buttons and, in a duel or a
 * revenge, both players' panels and the experience bar. onEnter lays it out once, reports the
 * result where the mode needs it and, for those two modes, starts the entrance and adds the
 * experience won. A world race keeps the normal layout, and its report waits while the partner is
 * still racing. After that, update() consumes request flags from AppState, buttons go through
 * doMenu to menuCallback, and notifications and server replies call back into the layer. The
 * report thread is joined before the screen is left.
 */
#include "game/progress/ResultLayer.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/BMFontConfiguration.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/HeroRoster.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/kit/ScreenParts.h"
#include "game/online/CommitSocreVSLayer.h"
#include "game/online/PendingReport.h"
#include "game/online/RaceProgress.h"
#include "game/online/ResultReports.h"
#include "game/online/ServerReplies.h"
#include "game/online/ServerRequest.h"
#include "game/online/ServerUrls.h"
#include "game/online/ShowLeiDaLayer.h"
#include "game/progress/EvaluateLayer.h"

#include <algorithm>
#include <optional>
#include <string>

namespace game {

namespace {

using Keys = SettingsKeys;

constexpr engine::Color4B kDimmer{0, 0, 0, 153};
constexpr float kDimmerMargin = 100.0f;
constexpr float kNameFontSize = 49.5f;
constexpr const char* kNameFont = "Arial";
// Moves each name outward from its panel's middle, away from the emblem: initVersusSprite applies
// it negated on the left panel and as it stands on the right one.
constexpr float kNameInset = 22.5f;
constexpr float kNameHeight = 0.79f;    // of the panel's height
constexpr float kNameClearance = 12.0f; // between a name and the emblem or its panel's outer edge
constexpr float kPanelScoreScale = 0.9f;
constexpr float kPlayerPanelDrop = 240.0f;
constexpr float kEmblemRaise = 60.0f;
constexpr float kBadgeGap = 22.5f;
constexpr float kPromptGap = 20.0f; // between the banner and the rating prompt's panel
constexpr float kBadgeTextScale = 0.6f;
constexpr float kBadgeTextShare = 0.85f; // of the badge, the most its word may take
constexpr float kValueDrop = 60.0f;
constexpr float kVerdictShare = 0.8f; // of the panel's width, the most the race's verdict may take
constexpr float kVerdictScale = 1.0f;
constexpr float kVerdictRaise = 85.0f;   // above the panel's centre, below the banner
constexpr float kRaceShareDrop = 70.0f;  // the race's third row needs the room above the share button
constexpr float kRaceValueScale = 0.75f; // three rows take the room of two
constexpr const char* kBestSound = "Music/snd_bestscore.mp3";
constexpr const char* kExpSound = "Music/addJingyan.mp3";

// The five buttons: x as a fraction of the width; the row's height depends on the layout.
struct ButtonRow {
    int tag;
    const char* file;
    float x;
};
// The share button is not in this table, because initMenu places it against the panel instead of
// in the row. The fractions scale with the window: on a width of 1080, home stands at about 207
// and replay at about 873.
constexpr ButtonRow kRowButtons[] = {{ResultLayer::kHomeTag, "ResultLayer/re_home_0.png", 0.192f},
                                     {ResultLayer::kRankTag, "ResultLayer/re_rank_0.png", 0.393f},
                                     {ResultLayer::kRateTag, "ResultLayer/re_mark_0.png", 0.606f},
                                     {ResultLayer::kReplayTag, "ResultLayer/re_replay_0.png", 0.808f}};
// Everything the screen may show, for preloadPictures(): pictures and pictures in the device language
// (GetLanFileName bases) of every mode, then those of a duel or a revenge only, and bitmap fonts.
constexpr const char* kPictures[] = {"ResultLayer/re_bg_score.png", "ResultLayer/re_lose_bg.png",
                                     "ResultLayer/new.png", "ResultLayer/xingxing0.png",
                                     "common/red_btn.png"};
constexpr const char* kLanguagePictures[] = {"ResultLayer/re_title_timeout", "ResultLayer/re_title_over"};
constexpr const char* kVersusPictures[] = {"ResultLayer/re_bg_pvp.png",
                                           "ResultLayer/re_win_bg.png",
                                           "ResultLayer/re_draw_bg.png",
                                           "ResultLayer/re_exp_bg.png",
                                           "ResultLayer/lv.png",
                                           "ResultLayer/re_exp_null.png",
                                           "ResultLayer/re_exp_full.png",
                                           "pvp/beforepvp_info_bg_red.png",
                                           "pvp/beforepvp_info_bg_blue.png",
                                           "pvp/icon_vs.png"};
constexpr const char* kVersusLanguagePictures[] = {"ResultLayer/re_title_win", "ResultLayer/re_title_draw",
                                                   "ResultLayer/re_title_lose"};
// These names go through getLocalizableFont before loading, so the entries are base names. A font
// newly used on this screen belongs here too, or its page pictures are not fetched ahead.
constexpr const char* kFonts[] = {"font_1.fnt", "font_2.fnt",  "font_8.fnt",
                                  "font_9.fnt", "font_10.fnt", "font_new_21.fnt"};
constexpr float kRowY = 0.253f;
constexpr float kNormalRowDrop = 0.02f;
constexpr float kVersusRowDrop = 0.10f;
constexpr float kVersusRowLift = 40.0f; // of 1920

// True for a duel or a revenge only. A world race (bInVS) does not count, which is why it gets the
// normal panel and button row, and neither the entrance nor experience.
bool isVersus(const AppState& app) {
    return app.bInPVP || app.bInRevenge;
}

std::string number(int value) {
    return std::to_string(value);
}

// A label in a bitmap font with its anchor at the middle of its bottom edge.
engine::LabelBMFont* bottomLabel(const std::string& text, const char* font) {
    engine::LabelBMFont* label = ScreenParts::label(text, font);
    // Positions given to such a label set its bottom and its horizontal middle. The row arithmetic
    // in initNormalSprite relies on both.
    label->setAnchorPoint({0.5f, 0.0f});
    return label;
}

} // namespace

// The layer that went through init() most recently, or null. It is a plain pointer that keeps
// nothing alive; the destructor clears it.
ResultLayer* ResultLayer::instance = nullptr;
// The three report addresses are shared by all instances. initMenu fills them through
// ResultReports::compose, initUrl rewrites the first for a race, and startThread hands them to the
// report batch.
std::string ResultLayer::url;
std::string ResultLayer::defenceUrl;
std::string ResultLayer::revengeUrl;

// Turns the winning margin into experience, one cell per point, and counts the animation ticks.
// Each level gained costs one extra tick, the one on which lightUpExp empties the bar. If the bar
// had 5 cells, exp 4 and a margin of 3 would give 7 / 5 = 1 level, 7 % 5 = 2 cells left and 3 + 1
// = 4 ticks: light the fifth, empty, light the first, light the second.
ResultLayer::ExpGain ResultLayer::expGainFor(int score, int enemyScore, int level, int exp) {
    const int gain = score - enemyScore;
    // A draw or a defeat leaves level and experience as they were. updateExp tests the same bound
    // on gain and then saves and animates nothing.
    if (gain < 1) return {0, 0, level, exp, 0};
    const int up = (exp + gain) / kExpCells;
    return {gain, up, level + up, (exp + gain) % kExpCells, gain + up};
}

// Asks the texture cache for the pictures ahead of the layout. The versus pictures depend on the
// mode flags in AppState, so those must already be set for the coming round when this is called.
void ResultLayer::preloadPictures() {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    for (const char* file : kPictures)
        cache.prefetch(file);
    for (const ButtonRow& button : kRowButtons)
        cache.prefetch(button.file);
    for (const char* base : kLanguagePictures)
        cache.prefetch(CommFunc::GetLanFileName(base));
    // A normal round's screen never shows the others: they would only hold memory.
    if (isVersus(ScreenParts::state())) {
        for (const char* file : kVersusPictures)
            cache.prefetch(file);
        for (const char* base : kVersusLanguagePictures)
            cache.prefetch(CommFunc::GetLanFileName(base));
    }
    // A bitmap font's glyphs lie in separate page pictures, so its configuration has to be loaded
    // first to learn which files to fetch. A font whose configuration fails to load is skipped,
    // and so is an empty page name.
    for (const char* font : kFonts) {
        if (auto config = engine::BMFontConfiguration::load(CommFunc::getLocalizableFont(font))) {
            for (const std::string& page : config->getPagePaths()) {
                if (!page.empty()) cache.prefetch(page);
            }
        }
    }
}

// Registers the observers before init() runs; the destructor takes them all off again. The
// armature file added here holds the star that lightUpExp plays, and its removal is also left to
// the destructor, so the two calls must stay paired.
ResultLayer* ResultLayer::create() {
    auto* layer = new ResultLayer();
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(layer, &ResultLayer::updateInfoSuccess, notify::kPvpInitSuccess);
    center->addObserver(layer, &ResultLayer::initRevengeSuccess, notify::kRevengeInitSuccess);
    center->addObserver(layer, &ResultLayer::listenEvaluate, notify::kEvaluateClick);
    center->addObserver(layer, &ResultLayer::startVS, notify::kVsInitSuccess);
    center->addObserver(layer, &ResultLayer::showLeiDaAgain, notify::kVsShowLeiDaResult);
    center->addObserver(layer, &ResultLayer::raceFinal, notify::kVsFinal);
    engine::ArmatureDataManager::getInstance().addArmatureFileInfo(kArmatureFile);
    return finishCreate(layer, layer->init());
}

ResultLayer::~ResultLayer() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::ArmatureDataManager::getInstance().removeArmatureFileInfo(kArmatureFile);
    // Another layer may have gone through init() and taken the pointer before this one is
    // destroyed; clearing it without the test would lose the newer layer.
    if (instance == this) instance = nullptr;
    // The report callbacks hold a bare pointer to this layer, so the thread must have ended before
    // the object goes. After an ordinary onExit it is already joined and this does nothing.
    joinReportThread();
}

bool ResultLayer::init() {
    if (!Layer::init()) return false;
    instance = this;
    bPromptOpen = false;
    setTouchPriority(ScreenParts::kModalTouchPriority);
    setTouchEnabled(true);
    return true;
}

// The order matters: the layout comes first, because the verdict, the entrance and the experience
// animation find their nodes by tag, and because initMenu composes the addresses that startThread
// sends. The counters for advertising and the rating prompt come last.
void ResultLayer::onEnter() {
    Layer::onEnter();
    AppState& app = ScreenParts::state();
    bClickable = true;
    app.bInGame = false;
    // initSprite adds the menu as its last node, so a menu that is present means the layout is
    // complete. A second entry keeps the existing nodes instead of stacking another set on top.
    if (getChildByTag(kMenuTag) == nullptr) {
        initSprite();
        app.bDie = false;
    }
    if (app.bInVS) {
        // A live race's result waits for the partner's final score.
        bRaceReportWaiting = RaceProgress::awaiting() != nullptr;
        // While the partner is racing, the verdict reads as waiting and raceFinal sends the report
        // later. Otherwise the partner's score is already settled and the report goes now. The
        // flag makes sure that only one of raceFinal and onExit sends the delayed report.
        if (bRaceReportWaiting) {
            showRaceVerdict(-1);
        } else {
            sendRaceReport();
        }
    }
    if (isVersus(app)) {
        // startThread comes before updateExp, so the report addresses, composed during the layout,
        // are handed over before the new level and experience are stored.
        startThread();
        inAnim();
        updateExp();
    }
    HostServices::get().doRanking(UserDefault::getIntCfgByKey(Keys::USER_KEY_BEST, 0),
                                  UserDefault::getStrCfgByKey(Keys::KEY_NAME));
    scheduleUpdate();

    // The count lives in AppState and so carries over from one result screen to the next. At
    // kAdCount it returns to zero and the cycle starts again.
    app.iResultCount += 1;
    if (app.iResultCount == kAdWarnCount) HostServices::get().doReactive(HostServices::kEventFourthResult);
    if (app.iResultCount == kAdCount) {
        app.iResultCount = 0;
        if (isVersus(app)) {
            // In a versus round the event is held back by kVersusAdDelay, since the panels have
            // only just begun to move in; the normal screen has no entrance and raises it at once.
            runAction(engine::Sequence::create(engine::DelayTime::create(kVersusAdDelay),
                                               engine::CallFunc::create(this, &ResultLayer::showAd)));
        } else {
            showAd();
        }
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(kEvaluateDelay),
                                       engine::CallFunc::create(this, &ResultLayer::showEvaluate)));
}

// Settles what would otherwise be left open: the shared entrance flag, a race report still
// waiting, and the report thread. Joining blocks until a running thread has finished, so leaving
// can take as long as that.
void ResultLayer::onExit() {
    // Left during the entrance (the back key): its end will never come, so it must not keep the next
    // screen's back key and buttons waiting.
    if (bEntering) animFinishCall();
    if (bRaceReportWaiting) {
        // Nobody is left to show a failure: the report goes at once, with the partner's score as it stands.
        bRaceReportWaiting = false;
        // The address is rebuilt at this moment to pick up the current scores. The request gets
        // neither receiver nor callback, so its reply touches nothing in this layer.
        initUrl();
        ServerRequest::send(url, nullptr, nullptr);
    }
    unscheduleUpdate();
    joinReportThread();
    Layer::onExit();
}

// Claims each touch offered to the layer, wherever it lands. Together with the modal priority set
// in init(), this keeps the screen in front of the game as far as touches go.
bool ResultLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void ResultLayer::keyBackClicked() {
    engine::NotificationCenter::getInstance()->postNotification(notify::kGameHome);
}

// ---- layout ----

void ResultLayer::initSprite() {
    // Panel first, then banner and title, then the rows or the player panels, and the menu last:
    // the later parts take their places from the panel, and onEnter reads the menu's presence as
    // the sign of a finished layout.
    AppState& app = ScreenParts::state();
    const bool versus = isVersus(app);
    // Against a server without the live race the race's screen is the protocol's.
    bLiveRace = app.bInVS && RaceProgress::heard();
    const engine::Size window = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(kDimmer, window.width + kDimmerMargin, window.height + kDimmerMargin),
             -1);

    engine::Sprite* panel;
    if (versus) {
        panel = ScreenParts::picture("ResultLayer/re_bg_pvp.png");
        panel->setPosition(window.width / 2,
                           0.5f * window.height + 40.0f * window.height / GameApplication::kDesignHeight);
    } else {
        panel = ScreenParts::picture("ResultLayer/re_bg_score.png");
        panel->setPosition(window.width / 2, 0.6f * window.height);
    }
    addChild(panel, 0, kScorePanelTag);

    // The lose banner doubles as the neutral one. A normal round or a race keeps it with the
    // "over" or "timeout" title, while a lost duel or revenge keeps it and changes only the title.
    const char* banner = "ResultLayer/re_lose_bg.png";
    const char* title =
        app.bInVS && app.bVSTimeOut ? "ResultLayer/re_title_timeout" : "ResultLayer/re_title_over";
    if (versus) {
        const int score = UserDefault::getIntCfgByKey(Keys::USER_KEY_SCORE, 0);
        if (score > app.iEnemyScore) {
            banner = "ResultLayer/re_win_bg.png";
            title = "ResultLayer/re_title_win";
        } else if (score == app.iEnemyScore) {
            banner = "ResultLayer/re_draw_bg.png";
            title = "ResultLayer/re_title_draw";
        } else {
            title = "ResultLayer/re_title_lose";
        }
    }
    const engine::Point bannerAt{panel->getPositionX(),
                                 panel->getPositionY() + panel->getContentSize().height / 4};
    engine::Sprite* bannerSprite = ScreenParts::picture(banner);
    bannerSprite->setPosition(bannerAt);
    addChild(bannerSprite);
    // Kept for showEvaluate, which places the rating prompt kPromptGap below this edge.
    fBannerBottom = bannerAt.y - bannerSprite->getContentSize().height / 2;
    engine::Sprite* titleSprite = ScreenParts::picture(CommFunc::GetLanFileName(title));
    titleSprite->setPosition(bannerAt);
    addChild(titleSprite);

    if (versus) {
        initVersusSprite(panel);
    } else {
        initNormalSprite(panel);
    }
    // Cleared in every layout, so a best score set before a versus round is not announced after the
    // next normal one.
    const bool newBest = app.bNewBest;
    app.bNewBest = false;
    // The badge exists only in the normal layout. It is created hidden by initNormalSprite and
    // shown here, so a versus round drops the flag without picture or sound.
    if (newBest && !versus) {
        if (engine::Node* badge = getChildByTag(kNewBestTag)) badge->setVisible(true);
        ScreenParts::playEffect(kBestSound);
    }
    initMenu(panel, versus);
}

// Lays out a caption on the left and a value on the right for each row, then the race verdict and
// the hidden "new" badge. Captions are centred one fifth of the panel's width left of its middle;
// values end the same distance to the right.
void ResultLayer::initNormalSprite(engine::Sprite* panel) {
    const engine::Point at = panel->getPosition();
    const float column = panel->getContentSize().width / 5;

    struct Row {
        const char* caption;
        int value;
        const char* valueFont;
        float captionLines; // how many caption heights below the panel's centre
        bool inked;         // a pale font, tinted to read on the cream panel
        int tag;
    };
    const bool race = bLiveRace;
    // The order in this array is not the order on screen, which comes from captionLines. The
    // verdict below reads rows[0] and rows[2] as own and rival score, so moving a row means
    // changing those indices as well.
    const Row rows[] = {
        {"score", UserDefault::getIntCfgByKey(Keys::USER_KEY_SCORE, 0), "font_1.fnt", race ? 0.8f : 1.0f,
         true, -1},
        {"best", UserDefault::getIntCfgByKey(Keys::USER_KEY_BEST, 0), "font_8.fnt", race ? 3.8f : 3.0f, false,
         -1},
        // The world race's rival, between the two.
        {"race_rival", ScreenParts::state().iEnemyScore, "font_9.fnt", 2.3f, false, kRivalScoreTag}};
    engine::LabelBMFont* best = nullptr;
    for (const Row& row : rows) {
        // Only a live race has the rival's row. Without it no node carries kRivalScoreTag, and
        // showRival then returns at once.
        if (row.tag == kRivalScoreTag && !race) continue;
        engine::LabelBMFont* caption = bottomLabel(ScreenParts::text(row.caption), "font_10.fnt");
        const float captionHeight = caption->getContentSize().height;
        caption->setPosition(at.x - column, at.y - row.captionLines * captionHeight);
        addChild(caption);

        engine::LabelBMFont* value = bottomLabel(number(row.value), row.valueFont);
        if (row.inked) value->setColor(ScreenParts::kPanelInk);
        if (race) value->setScale(kRaceValueScale);
        // The content size does not include the node's scale, so it is multiplied in here;
        // otherwise a race's smaller values would not end at the common right edge.
        const engine::Size size = value->getContentSize() * value->getScale();
        // The race's smaller values stand level with their captions.
        const float valueY =
            race ? caption->getPositionY() + (captionHeight - size.height) / 2
                 : caption->getPositionY() - 0.2f * captionHeight + size.height / 2 - kValueDrop;
        // Half the width is taken off because the anchor is in the middle, which makes the right
        // edges line up. With column 100, a value 40 wide is centred 80 right of the middle and
        // spans 60 to 100.
        value->setPosition(at.x + column - size.width / 2, valueY);
        addChild(value, 0, row.tag);
        // After the loop this holds the "best" row, the last one that is not the rival's. The
        // badge is placed beside it, so a new row added after "best" would draw the badge to
        // itself.
        if (row.tag != kRivalScoreTag) best = value;
    }
    if (race) {
        // Between the banner and the rows.
        engine::LabelBMFont* verdict = ScreenParts::label("", "font_new_21.fnt");
        verdict->setPosition(at.x, at.y + kVerdictRaise);
        // The label must be a child before showRaceVerdict is called, since that method finds it
        // by tag. The rival's value, which the same call refreshes, was added in the loop above.
        addChild(verdict, 0, kVerdictTag);
        showRaceVerdict(ServerUrls::isWin(rows[0].value, rows[2].value));
    }

    engine::Sprite* badge = ScreenParts::picture("ResultLayer/new.png");
    const engine::Size badgeSize = badge->getContentSize();
    // The badge's word is the language's own, shrunk to the badge when it is longer.
    engine::LabelBMFont* word = ScreenParts::label(ScreenParts::text("new_best"), "font_2.fnt");
    word->setScale(std::min(kBadgeTextScale,
                            ScreenParts::fitScale(word->getContentSize(), kBadgeTextShare * badgeSize.width,
                                                  kBadgeTextShare * badgeSize.height)));
    word->setPosition(badgeSize.width / 2, badgeSize.height / 2);
    badge->addChild(word);
    // The badge starts kBadgeGap to the right of the value's scaled right edge, so it moves along
    // with longer scores.
    badge->setPosition(best->getPositionX() + best->getContentSize().width * best->getScale() / 2 +
                           kBadgeGap + badgeSize.width / 2,
                       best->getPositionY() + badgeSize.height);
    badge->setVisible(false);
    addChild(badge, 0, kNewBestTag);
}

// Builds both player panels and the emblem outside the window, at exactly the distances inAnim
// later moves them. On a width of 1080 the left panel starts at 270 - 1080 = -810 and the right
// one at 810 + 1080 = 1890; one width of travel brings them to 270 and 810.
void ResultLayer::initVersusSprite(engine::Sprite* panel) {
    const AppState& app = ScreenParts::state();
    const engine::Size window = engine::Director::getInstance()->getWinSize();

    struct Side {
        int tag;
        const char* file;
        float x;
        std::string name;
        int score;
        const char* font;
        float nameShift;
    };
    const Side sides[] = {{kPlayerPanelTag, "pvp/beforepvp_info_bg_red.png", window.width / 4 - window.width,
                           UserDefault::getStrCfgByKey(Keys::KEY_NAME),
                           UserDefault::getIntCfgByKey(Keys::USER_KEY_SCORE, 0), "font_8.fnt", -kNameInset},
                          {kEnemyPanelTag, "pvp/beforepvp_info_bg_blue.png",
                           3 * window.width / 4 + window.width, app.strEnemyName, app.iEnemyScore,
                           "font_9.fnt", kNameInset}};
    engine::Sprite* emblem = ScreenParts::picture("pvp/icon_vs.png");
    const float emblemHalf = emblem->getContentSize().width / 2;
    float panelY = 0.0f;
    for (const Side& side : sides) {
        engine::Sprite* info = ScreenParts::picture(side.file);
        const engine::Size size = info->getContentSize();
        // Kept outside the loop because the emblem is placed from it afterwards; the value left
        // over is that of the enemy's panel.
        panelY = window.height - size.height / 2 - kPlayerPanelDrop;
        info->setPosition(side.x, panelY);
        addChild(info, 0, side.tag);

        engine::LabelTTF* name = engine::LabelTTF::create(side.name, kNameFont, kNameFontSize);
        const float nameX = size.width / 2 + side.nameShift;
        name->setPosition(nameX, kNameHeight * size.height);
        // A long name (twelve characters are allowed) shrinks to the room between the emblem, which
        // overlaps the panel's inner end once both are in place, and the panel's outer edge. Each panel
        // starts one width off its side of the screen.
        const bool left = side.x < 0;
        // Left edge of the panel in window coordinates once the entrance is over. The name is
        // measured against that final place, not against the starting one off screen.
        const float shownLeft = side.x + (left ? window.width : -window.width) - size.width / 2;
        // The emblem's edge on this panel's side, converted to the panel's own coordinates. With a
        // window of 1080, a panel of 500 and an emblem of 200, the left panel rests at 20 to 520
        // and this gives 540 - 100 - 20 = 420.
        const float emblemNear = window.width / 2 + (left ? -emblemHalf : emblemHalf) - shownLeft;
        // The name is centred on nameX, so the nearer of the two limits decides and counts on both
        // sides. In the same example nameX is 250 - 22.5 = 227.5, the room is min(192.5, 227.5) =
        // 192.5, and the name may be 2 * (192.5 - 12) = 361 wide.
        const float room =
            left ? std::min(emblemNear - nameX, nameX) : std::min(nameX - emblemNear, size.width - nameX);
        name->setScale(std::min(
            1.0f, ScreenParts::fitScale(name->getContentSize(), 2 * (room - kNameClearance), size.height)));
        info->addChild(name);
        engine::LabelBMFont* score = ScreenParts::label(number(side.score), side.font);
        score->setScale(kPanelScoreScale);
        score->setPosition(size.width / 2, size.height / 4);
        info->addChild(score);
    }

    // Starts one window height above its final place, which is kEmblemRaise above the panels'
    // centres; inAnim moves it down by that height. Its z order of 1 draws it over the panels'
    // inner ends.
    emblem->setPosition(window.width / 2, panelY + window.height + kEmblemRaise);
    addChild(emblem, 1, kEmblemTag);

    initExpBar(panel);
}

// Shows level and experience as stored before this round's gain, since onEnter calls updateExp
// only after the layout. lightUpExp then changes the same label and cells step by step.
void ResultLayer::initExpBar(engine::Sprite* panel) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Sprite* bar = ScreenParts::picture("ResultLayer/re_exp_bg.png");
    const engine::Size barSize = bar->getContentSize();
    bar->setPosition(panel->getPositionX(), panel->getPositionY() - 2 * barSize.height);
    addChild(bar, 0, kExpBarTag);
    const float barTop = bar->getPositionY() + barSize.height;

    engine::Sprite* caption = ScreenParts::picture("ResultLayer/lv.png");
    const engine::Size captionSize = caption->getContentSize();
    caption->setPosition(
        window.width / 2 - captionSize.width / 2 - 4 * window.width / GameApplication::kDesignWidth,
        barTop + captionSize.height / 2 + 30 * window.height / GameApplication::kDesignHeight);
    addChild(caption);

    engine::LabelBMFont* level =
        ScreenParts::label(number(UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 0)), "font_9.fnt");
    const engine::Size levelSize = level->getContentSize();
    level->setPosition(window.width / 2 + levelSize.width / 2 +
                           4 * window.width / GameApplication::kDesignWidth,
                       barTop + levelSize.height / 2 + 10);
    addChild(level, 0, kLevelLabelTag);

    const float h = barSize.height;
    // Each cell is taken to be as wide as the bar is high, and the remaining width is split
    // between the cells so that the first and last touch the ends. Five cells on a bar of 600 by
    // 100 would get gaps of (600 - 500) / 4 = 25 and centres at 50, 175 and so on up to 550.
    const float gap = (barSize.width - kExpCells * h) / (kExpCells - 1);
    const int lit = UserDefault::getIntCfgByKey(Keys::KEY_HERO_EXP, 0);
    for (int i = 1; i <= kExpCells; ++i) {
        engine::Sprite* cell = ScreenParts::picture("ResultLayer/re_exp_null.png");
        cell->setPosition(h / 2 + static_cast<float>(i - 1) * (h + gap), h / 2);
        // The tag is the cell's number counted from 1, the same number as the experience that
        // lights it. expCell depends on this.
        bar->addChild(cell, 0, i);
        if (i > lit) continue;
        engine::Sprite* mark = ScreenParts::picture("ResultLayer/re_exp_full.png");
        const engine::Size cellSize = cell->getContentSize();
        mark->setPosition(cellSize.width / 2, cellSize.height / 2);
        // The mark is a child of its cell, as are the stars added later, so clearing a cell's
        // children turns it dark whichever of the two lit it.
        cell->addChild(mark);
    }
}

void ResultLayer::initMenu(engine::Sprite* panel, bool versus) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Menu* menu = engine::Menu::create();
    // With the menu at the origin, the buttons' positions are window coordinates.
    menu->setPosition(0, 0);
    menu->setTouchPriority(ScreenParts::kMenuTouchPriority);

    const std::string shareFile = "common/red_btn.png";
    engine::MenuItemImage* share =
        engine::MenuItemImage::create(shareFile, shareFile, this, &ResultLayer::doMenu);
    const engine::Size shareSize = share->getContentSize();
    engine::LabelBMFont* shareText = ScreenParts::label(ScreenParts::text("share"), "font_2.fnt");
    shareText->setPosition(shareSize.width / 2, shareSize.height / 2);
    share->addChild(shareText);
    // Measured up from the panel's lower edge, so the button follows the panel, whose place
    // differs between the layouts. A live race sets it lower to leave room for its third row.
    share->setPosition(window.width / 2, panel->getPositionY() - panel->getContentSize().height / 2 +
                                             shareSize.height +
                                             30 * window.height / GameApplication::kDesignHeight -
                                             (bLiveRace ? kRaceShareDrop : 0.0f));
    menu->addChild(share, 0, kShareTag);

    const float drop = versus ? kVersusRowDrop : kNormalRowDrop;
    const float lift = versus ? kVersusRowLift * window.height / GameApplication::kDesignHeight : 0.0f;
    for (const ButtonRow& row : kRowButtons) {
        engine::MenuItemImage* button =
            engine::MenuItemImage::create(row.file, row.file, this, &ResultLayer::doMenu);
        // Both fractions count from the bottom of the window. At a height of 1920 the normal row
        // stands at 0.233 * 1920, about 447, and the versus row at 0.153 * 1920, about 294, plus
        // the lift.
        button->setPosition(row.x * window.width, (kRowY - drop) * window.height + lift);
        menu->addChild(button, 0, row.tag);
    }
    // Must come before startThread in onEnter, which passes these three strings on. A race
    // replaces the first one through initUrl when its report is sent.
    ResultReports::compose(ScreenParts::state(), url, defenceUrl, revengeUrl);
    addChild(menu, 0, kMenuTag);
}

// Finds a cell by its number, from 1 to kExpCells. Null for any number without a cell, and in the
// normal layout, which has no bar.
engine::Node* ResultLayer::expCell(int index) const {
    engine::Node* bar = getChildByTag(kExpBarTag);
    return bar != nullptr ? bar->getChildByTag(index) : nullptr;
}

// ---- versus entrance and experience ----

void ResultLayer::inAnim() {
    AppState& app = ScreenParts::state();
    app.bDie = false;
    // Shared with code outside this layer, hence the care to reset it: animFinishCall does so
    // after kInAnimTime, or onExit does if the screen is left earlier. bEntering tells onExit
    // whether that is still due.
    app.bInOpenAnim = true;
    bEntering = true;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const struct {
        int tag;
        engine::Point by;
    } moves[] = {{kPlayerPanelTag, {window.width, 0}},
                 {kEmblemTag, {0, -window.height}},
                 {kEnemyPanelTag, {-window.width, 0}}};
    for (const auto& move : moves) {
        if (engine::Node* node = getChildByTag(move.tag))
            node->runAction(engine::MoveBy::create(kInAnimTime, move.by));
    }
    if (engine::Node* panel = getChildByTag(kScorePanelTag)) {
        // The score panel does not move. It only carries the timer, which lasts as long as the
        // three moves and then ends the entrance.
        panel->runAction(
            engine::Sequence::create(engine::DelayTime::create(kInAnimTime),
                                     engine::CallFunc::create(this, &ResultLayer::animFinishCall)));
    }
}

void ResultLayer::animFinishCall() {
    bEntering = false;
    ScreenParts::state().bInOpenAnim = false;
}

// Stores the final level and experience at once and lets the bar catch up by itself, so leaving
// the screen during the animation loses nothing. iShownLevel and iShownExp keep the old values and
// serve the display alone.
void ResultLayer::updateExp() {
    const AppState& app = ScreenParts::state();
    const int level = UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 0);
    const int exp = UserDefault::getIntCfgByKey(Keys::KEY_HERO_EXP, 0);
    const ExpGain result =
        expGainFor(UserDefault::getIntCfgByKey(Keys::USER_KEY_SCORE, 0), app.iEnemyScore, level, exp);
    if (result.gain < 1) return;
    iShownLevel = level;
    iShownExp = exp;
    UserDefault::saveIntCf(Keys::KEY_HERO_EXP, result.exp);
    UserDefault::saveIntCf(Keys::KEY_HERO_LV, result.level);

    // One tick is a pause, then setUpAble arming the step, then lightUpExp using it up. The repeat
    // count is at least 1 here, since a gain below 1 has already returned.
    engine::Sequence* tick = engine::Sequence::create(
        engine::DelayTime::create(kExpTickInterval), engine::CallFunc::create(this, &ResultLayer::setUpAble),
        engine::CallFunc::create(this, &ResultLayer::lightUpExp));
    runAction(engine::Repeat::create(tick, static_cast<unsigned>(result.ticks)));

    if (result.levelsUp <= 0) return;
    // Goes through the whole roster and not only the new level's row, so a jump of several levels
    // misses nobody: rising from 3 to 5 opens heroes that need 4 as well as those that need 5.
    for (const HeroRoster::Row& row : HeroRoster::rows()) {
        if (row.type != HERO_TYPE_LEVEL || result.level < row.need) continue;
        const std::string lock = Keys::heroLock(row.hero);
        // Despite the key's name, a stored true means the hero is already open. Such a hero is
        // skipped so that its "new" mark is not set again at every later level.
        if (UserDefault::getBoolCfgByKey(lock.c_str(), false)) continue;
        UserDefault::saveBoolCf(Keys::heroNew(row.hero).c_str(), true);
        UserDefault::saveBoolCf(lock.c_str(), true);
    }
}

void ResultLayer::setUpAble() {
    bExpTickArmed = true;
}

// Performs one step of the bar for each arming by setUpAble; an unarmed call does nothing. The
// steps add up to the stored result because expGainFor counted one extra tick for each level
// gained.
void ResultLayer::lightUpExp() {
    if (!bExpTickArmed) return;
    bExpTickArmed = false;
    ++iShownExp;
    if (iShownExp > kExpCells) {
        // The bar is full: this tick empties it and raises the level instead of lighting a cell.
        iShownExp = 0;
        // Removes the marks set during the layout as well as the stars of earlier ticks, leaving
        // the empty cell pictures in place.
        for (int i = 1; i <= kExpCells; ++i) {
            if (engine::Node* cell = expCell(i)) cell->removeAllChildren();
        }
        ++iShownLevel;
        if (auto* label = dynamic_cast<engine::LabelBMFont*>(getChildByTag(kLevelLabelTag)))
            label->setString(number(iShownLevel));
        return;
    }
    engine::Node* cell = expCell(iShownExp);
    if (cell == nullptr) return;
    engine::Armature* star = engine::Armature::create(kStarArmature);
    star->setPosition(cell->getContentSize().width / 2, cell->getContentSize().height / 2);
    cell->addChild(star);
    star->getAnimation()->playWithIndex(0);
    ScreenParts::playEffect(kExpSound);
}

// ---- host requests, advertising, rating ----

void ResultLayer::update(float) {
    AppState& app = ScreenParts::state();
    if (bRaceReportWaiting)
        if (const RaceProgress* race = RaceProgress::awaiting()) showRival(race->getShownScore());
    if (app.bShowAd.exchange(false, std::memory_order_acquire)) showAd();
    if (app.bSavePic.exchange(false, std::memory_order_acquire)) savePicture();
    if (app.bOpenResultMsgBox.exchange(false, std::memory_order_acquire)) {
        // The argument is read after the acquiring exchange on the flag, so a relaxed load is
        // enough, provided the setter stores the argument first and then releases the flag.
        if (!app.bResultMsgBoxArg.load(std::memory_order_relaxed)) {
            HostServices::get().doOpenMessage(1);
            // The two flags below have not been read yet at this point, so a request waiting in
            // them is handled on the next frame.
            return;
        }
        // A revenge report that is still pending is sent again before the message page opens.
        // onTijiaoCompleted then decides whether the page follows; with nothing pending it opens
        // straight away.
        if (std::optional<std::string> pending = PendingReport::pending()) {
            ServerRequest::send(std::move(*pending), this,
                                [this](const engine::HttpResponse& r) { onTijiaoCompleted(r); });
        } else {
            HostServices::get().doOpenMessage(1);
        }
    }
    if (app.bGoLeiDaResult.exchange(false, std::memory_order_acquire)) showLeiDa();
    if (app.bGoRevengeResult.exchange(false, std::memory_order_acquire)) {
        engine::NotificationCenter::getInstance()->postNotification(notify::kRevengeInitInfo);
    }
}

// Draws the running scene once more into an off-screen picture of the window's size and writes it
// to the path the host shares from. Without a render target or a running scene nothing is written.
void ResultLayer::savePicture() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Size window = director->getWinSize();
    engine::RenderTexture* picture =
        engine::RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    if (picture == nullptr || director->getRunningScene() == nullptr) return;
    picture->begin();
    picture->render(director->getRunningScene());
    picture->end();
    // A failed write is only logged: the host shares whatever picture is there.
    picture->saveToFile(HostServices::get().sharedPicturePath(), false);
}

void ResultLayer::showAd() {
    HostServices::get().doReactive(HostServices::kEventFifthResult);
}

// Runs once, kEvaluateDelay after entering. countResultScreen decides whether the prompt is due.
// While it is open, bPromptOpen makes doMenu ignore the buttons, until listenEvaluate receives the
// prompt's notification.
void ResultLayer::showEvaluate() {
    if (!EvaluateLayer::countResultScreen()) return;
    bPromptOpen = true;
    EvaluateLayer* prompt = EvaluateLayer::create();
    prompt->placeBelow(fBannerBottom - kPromptGap);
    addChild(prompt, EvaluateLayer::kPromptZOrder, EvaluateLayer::kPromptTag);
}

void ResultLayer::listenEvaluate(engine::Ref*) {
    bPromptOpen = false;
}

// ---- buttons ----

void ResultLayer::doMenu(engine::Node* item) {
    if (getChildByTag(kRaceRadarTag) != nullptr || getChildByTag(kRaceResubmitTag) != nullptr) return;
    if (bPromptOpen || !bClickable) return;
    bClickable = false;
    ScreenParts::playEffect(ScreenParts::kClickSound);
    CommFunc::doTanAnim(item, this, &ResultLayer::menuCallback);
}

void ResultLayer::menuCallback(engine::Node* item) {
    // Home and replay make the game scene remove this screen while the handler runs.
    engine::RefPtr<ResultLayer> keep(this);
    item->stopAllActions();
    AppState& app = ScreenParts::state();
    HostServices& host = HostServices::get();
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    switch (item->getTag()) {
    case kShareTag:
        host.showShare();
        break;
    case kHomeTag:
        // The race flags are cleared only after the notification, so its observers still find them
        // as the race left them.
        center->postNotification(notify::kGameHome);
        app.bInVS = false;
        app.bVSTimeOut = false;
        break;
    case kRankTag: {
        const std::string name = UserDefault::getStrCfgByKey(Keys::KEY_NAME);
        host.doPKRanking(UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 0), name);
        host.doRanking(UserDefault::getIntCfgByKey(Keys::USER_KEY_BEST, 0), name);
        // The scores are handed to the host first, and the ranking page opens kOpenRankDelay later
        // through doOpenRank.
        runAction(engine::Sequence::create(engine::DelayTime::create(kOpenRankDelay),
                                           engine::CallFunc::create(this, &ResultLayer::doOpenRank)));
        break;
    }
    case kReplayTag:
        host.doReactive(HostServices::kEventScreenClosed);
        // Only a normal round restarts directly. A race and a revenge turn to the host first, and
        // a duel asks for fresh data; updateInfoSuccess, initRevengeSuccess and startVS then post
        // the actual replay when their notifications arrive.
        if (app.bInVS) {
            host.doOpenMessageVS(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0), 1);
        } else if (app.bInPVP) {
            app.bInInitInfo = true;
            center->postNotification(notify::kPvpInitInfo);
        } else if (app.bInRevenge) {
            host.doReactive(HostServices::kEventAskResultPage);
        } else {
            center->postNotification(notify::kGameReplay);
        }
        break;
    case kRateTag:
        host.doReactive(HostServices::kEventRate);
        break;
    default:
        break;
    }
    // Writes to the layer after handlers that may have removed it, so the reference taken at the
    // top has to last until here.
    bClickable = true;
}

void ResultLayer::doOpenRank() {
    const AppState& app = ScreenParts::state();
    HostServices& host = HostServices::get();
    if (app.bInPVP) {
        host.doOpenPKRank();
    } else if (app.bInVS) {
        host.doOpenVSRank();
    } else {
        host.doOpenUrl();
    }
}

// ---- reports ----

void ResultLayer::initUrl() {
    url = ResultReports::raceResult();
}

void ResultLayer::sendRaceReport() {
    initUrl();
    ENGINE_LOG("race report: %d against %d", UserDefault::getIntCfgByKey(Keys::USER_KEY_SCORE, 0),
               ScreenParts::state().iEnemyScore);
    startThread();
}

// The partner's final score has arrived. The notification is ignored unless a report is waiting,
// and the flag is cleared before anything else, so a repeated notification or the later onExit
// does not send a second report.
void ResultLayer::raceFinal(engine::Ref*) {
    if (!bRaceReportWaiting) return;
    bRaceReportWaiting = false;
    showRaceVerdict(ServerUrls::isWin(UserDefault::getIntCfgByKey(Keys::USER_KEY_SCORE, 0),
                                      ScreenParts::state().iEnemyScore));
    sendRaceReport();
}

// Takes 0 for lost, 1 for won and 2 for a draw; any other value, such as the -1 from onEnter,
// shows the waiting text. Outside a live race there is no verdict label, and the call changes
// nothing.
void ResultLayer::showRaceVerdict(int isWin) {
    auto* verdict = dynamic_cast<engine::LabelBMFont*>(getChildByTag(kVerdictTag));
    if (!verdict) return;
    static constexpr const char* kVerdicts[] = {"race_lose", "race_win", "race_draw"};
    verdict->setString(ScreenParts::text(isWin >= 0 && isWin <= 2 ? kVerdicts[isWin] : "race_waiting"));
    const float room = kVerdictShare * getChildByTag(kScorePanelTag)->getContentSize().width;
    // Scaled after the text is set, because the languages' words differ in width. min() stops a
    // short word from growing beyond kVerdictScale.
    verdict->setScale(std::min(kVerdictScale, ScreenParts::fitScale(verdict->getContentSize(), room, room)));
    // While the partner races on, its score as it goes.
    const RaceProgress* race = isWin < 0 ? RaceProgress::awaiting() : nullptr;
    // Passing the settled score for a known verdict overwrites the running one that update() may
    // have shown last.
    showRival(race ? race->getShownScore() : ScreenParts::state().iEnemyScore);
}

void ResultLayer::showRival(int score) {
    auto* rival = dynamic_cast<engine::LabelBMFont*>(getChildByTag(kRivalScoreTag));
    const std::string text = number(score);
    // update() calls this each frame while the partner races, so an unchanged score returns before
    // the label is rebuilt.
    if (!rival || rival->getString() == text) return;
    // Its right edge stays where the rows' values end.
    const float right = rival->getPositionX() + rival->getContentSize().width * rival->getScale() / 2;
    // The right edge is taken before the text changes and the centre is worked out again
    // afterwards. A value with a scaled width of 40 centred on 80 ends at 100; when it grows to 60
    // it moves to 70 and still ends at 100.
    rival->setString(text);
    rival->setPositionX(right - rival->getContentSize().width * rival->getScale() / 2);
}

void ResultLayer::startThread() {
    // The member holds one thread, so the previous one must be finished before it is replaced. A
    // resubmission therefore waits here for the earlier report's thread.
    joinReportThread();
    const AppState& app = ScreenParts::state();
    ResultReports::Batch batch;
    batch.url = url;
    batch.defenceUrl = defenceUrl;
    batch.revengeUrl = revengeUrl;
    batch.duel = app.bInPVP;
    batch.revenge = app.bInRevenge;
    // The callbacks below capture this layer by bare pointer. The batch is told its receiver, and
    // onExit and the destructor both join the thread.
    batch.receiver = this;
    batch.onReport = [this](const engine::HttpResponse& r) { onHttpResponseCompleted(r); };
    batch.onDefence = [this](const engine::HttpResponse& r) { onHttpResponseDefenceCompleted(r); };
    batch.onRevenge = [this](const engine::HttpResponse& r) { onHttpResponseRevengeCompleted(r); };
    reportThread = ResultReports::start(std::move(batch));
}

void ResultLayer::joinReportThread() {
    if (reportThread.joinable()) reportThread.join();
}

// Handles the reply to the main report. Outside a race it is only read; in a race a failure offers
// resubmission and a success may correct the verdict. Both touch the screen only while the layer
// is running.
void ResultLayer::onHttpResponseCompleted(const engine::HttpResponse& response) {
    const bool race = ScreenParts::state().bInVS;
    if (!ResultReports::readReply(response)) {
        if (race && isRunning()) showResubmit();
        return;
    }
    // The race's verdict is the server's where it gives one.
    if (race && isRunning()) {
        const int score = UserDefault::getIntCfgByKey(Keys::USER_KEY_SCORE, 0);
        // The locally computed verdict is passed in as the fallback, so a reply without one leaves
        // the player with the result of the two scores.
        showRaceVerdict(ServerReplies::readRaceVerdict(
            response, ServerUrls::isWin(score, ScreenParts::state().iEnemyScore)));
    }
}

void ResultLayer::onHttpResponseDefenceCompleted(const engine::HttpResponse& response) {
    ResultReports::readReply(response);
}

void ResultLayer::onHttpResponseRevengeCompleted(const engine::HttpResponse& response) {
    ResultReports::readReply(response);
    // A failure that may pass is sent again before the message page; a refusal is told once, here.
    if (PendingReport::settle(response) == PendingReport::Outcome::Refused && isRunning())
        PendingReport::tell(PendingReport::Outcome::Refused);
}

// Reply to a revenge report sent again from update(). It is settled first, whatever the screen's
// state, so an early exit does not leave it undecided.
void ResultLayer::onTijiaoCompleted(const engine::HttpResponse& response) {
    const PendingReport::Outcome outcome =
        PendingReport::readResend(PendingReport::From::ResultScreen, response);
    // The screen left meanwhile: the report is settled, but nothing is shown over what came next.
    if (!isRunning()) return;
    PendingReport::tell(outcome);
    // A failed attempt tells the player and stops here, without opening the message page. Any
    // other outcome opens it through tijiaoOver after kTijiaoOverDelay, which leaves time to read
    // the message.
    if (outcome == PendingReport::Outcome::Failed) return;
    runAction(engine::Sequence::create(engine::DelayTime::create(kTijiaoOverDelay),
                                       engine::CallFunc::create(this, &ResultLayer::tijiaoOver)));
}

void ResultLayer::tijiaoOver() {
    HostServices::get().doOpenMessage(1);
}

void ResultLayer::showLeiDa() {
    ScreenParts::state().iLeiDaFrom = 2;
    // Replaces a radar that is already open, so there is one at most. Its tag also matters to
    // doMenu, which ignores the buttons as long as a child carries it.
    removeChildByTag(kRaceRadarTag, true);
    addChild(ShowLeiDaLayer::create(), ShowLeiDaLayer::kZ, kRaceRadarTag);
}

void ResultLayer::showLeiDaAgain(engine::Ref*) {
    showLeiDa();
}

// Offers to send a failed race report again. Confirming rebuilds the address and starts a new
// thread, and a further failure comes back here through onHttpResponseCompleted. An older panel is
// removed first, so repeated failures do not pile up.
void ResultLayer::showResubmit() {
    removeChildByTag(kRaceResubmitTag, true);
    addChild(CommitSocreVSLayer::create([this] {
                 initUrl();
                 startThread();
             }),
             kRaceResubmitZ, kRaceResubmitTag);
}

// ---- the online modes' notifications ----

void ResultLayer::updateInfoSuccess(engine::Ref*) {
    engine::RefPtr<ResultLayer> keep(this);
    ScreenParts::state().bInInitInfo = false;
    engine::NotificationCenter::getInstance()->postNotification(notify::kPvpReplay);
}

// The revenge counterpart, reached after update() has turned bGoRevengeResult into
// kRevengeInitInfo. bInInitInfo is cleared before the replay starts, so the observers see the
// loading phase as finished.
void ResultLayer::initRevengeSuccess(engine::Ref*) {
    engine::RefPtr<ResultLayer> keep(this);
    ScreenParts::state().bInInitInfo = false;
    engine::NotificationCenter::getInstance()->postNotification(notify::kRevengeReplay);
}

void ResultLayer::startVS(engine::Ref*) {
    engine::RefPtr<ResultLayer> keep(this);
    // The radar has done its work once the race is set up, and it is removed before the
    // notification, which may take the whole screen away. A race restarts through the same
    // notification as a duel.
    removeChildByTag(kRaceRadarTag, true);
    engine::NotificationCenter::getInstance()->postNotification(notify::kPvpReplay);
}

} // namespace game
