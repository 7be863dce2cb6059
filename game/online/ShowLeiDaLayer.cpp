/*
 * Runs the wait for a race opponent: setting up the layer draws the picture and starts a
 * one-second clock, whose ticks send polls, and each reply decides whether to wait on, warn or
 * announce the match. bPolling and bPollDue keep a single poll out at a time: a tick that finds
 * one out only leaves a mark, and the reply handler sends the next. bLastSent tells that handler
 * that no further poll will follow. Closing the layer does not cancel a request, so a late reply
 * still reaches the handler, which checks for that.
 */
#include "game/online/ShowLeiDaLayer.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/io/HttpClient.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/NotificationNames.h"
#include "game/host/HostServices.h"
#include "game/kit/Hero.h"
#include "game/kit/ScreenParts.h"
#include "game/online/RaceWarnLayer.h"
#include "game/online/ServerReplies.h"
#include "game/online/ServerRequest.h"
#include "game/online/ServerUrls.h"
#include "game/resources/SoundManager.h"

#include <cstdint>
#include <string>

namespace game {

namespace {

// Theme 3 has slot 2, hence the picture's name; it is drawn between that theme's far and near
// pictures.
constexpr int kExtraTheme = 3;
constexpr const char* kExtraPicture = "bg/bg_index_2_1.png";
constexpr std::uint8_t kDimOpacity = 127;
constexpr const char* kBackFile = "common/btn_back_0.png";
constexpr float kBackInsetX = 29.25f;
constexpr float kBackInsetY = 31.2f;
constexpr float kRadarLift = 200.0f;
constexpr float kMatchDrop = 310.0f;
constexpr float kMatchScale = 0.6f;
constexpr float kSecondsGap = 35.0f;
constexpr float kSecondsScale = 0.8f;

struct RadarFiles {
    const char* name;
    const char* image;
    const char* plist;
    const char* config;
};
constexpr RadarFiles kRadars[] = {
    {"leida", "leida/leida0.png", "leida/leida0.plist", "leida/leida.ExportJson"},
    {"leida_lan", "leida/leida_lan0.png", "leida/leida_lan0.plist", "leida/leida_lan.ExportJson"},
};

std::string farPicture(int slot) {
    return "bg/bg_index_" + std::to_string(slot) + ".png";
}

std::string nearPicture(int slot) {
    return "bg/bg_index_" + std::to_string(slot) + "_0.png";
}

// Theme 3 plays entry 2, themes 0 and 1 play entry 0. Without a sound manager nothing is played.
void playThemeMusic(int theme) {
    SoundManager* sound = ScreenParts::sound();
    if (sound == nullptr) return;
    // Themes 2 to 4 have their own music; every other theme plays the first.
    const int slot =
        theme >= 2 && theme <= static_cast<int>(SoundManager::MUSIC_FILES.size()) ? theme - 1 : 0;
    sound->playBgMusic(SoundManager::MUSIC_FILES[static_cast<std::size_t>(slot)]);
}

} // namespace

ShowLeiDaLayer* ShowLeiDaLayer::create() {
    auto* layer = new ShowLeiDaLayer();
    return finishCreate(layer, layer->init());
}

bool ShowLeiDaLayer::init() {
    if (!Layer::init()) return false;
    initSprite();
    return true;
}

void ShowLeiDaLayer::initSprite() {
    goRameGame();
}

void ShowLeiDaLayer::goRameGame() {
    HostServices::get().doReactive(HostServices::kEventScreenOpened);
    // Has to come before the lines below: it creates pSecondsLabel, which they use, and leaves it
    // hidden.
    showLeiDa();
    iRemaining = kPolls;
    pSecondsLabel->setString(std::to_string(iRemaining));
    pSecondsLabel->setVisible(true);
    // The first tick comes a second later, so the polls go out from 59 down to 0, which makes 60
    // when every reply is quick.
    schedule(&ShowLeiDaLayer::countDown, kPollDelay);
}

void ShowLeiDaLayer::showLeiDa() {
    if (getChildByTag(kBackdropTag) != nullptr) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const AppState& app = ScreenParts::state();
    // Pictures are fitted to the window's height alone: with a design height of 1920, a window 960
    // high draws them at 0.5.
    const float scale = win.height / GameApplication::kDesignHeight;
    const int slot = app.iThemeIndex - 1;

    engine::Layer* field = engine::Layer::create();
    field->setContentSize(win);
    addChild(field, 0, kBackdropTag);
    engine::Sprite* far = ScreenParts::picture(farPicture(slot));
    far->setAnchorPoint({0.0f, 1.0f});
    far->setPosition(0.0f, win.height);
    far->setScale(scale);
    field->addChild(far);
    if (app.iThemeIndex == kExtraTheme) {
        engine::Sprite* extra = ScreenParts::picture(kExtraPicture);
        extra->setScale(scale);
        const engine::Size size = extra->getContentSize();
        extra->setPosition(size.width * scale / 2, win.height - size.height / 2);
        field->addChild(extra);
    }
    engine::Sprite* near = ScreenParts::picture(nearPicture(slot));
    near->setAnchorPoint({0.0f, 0.0f});
    near->setPosition(0.0f, 0.0f);
    near->setScale(scale);
    field->addChild(near);
    playThemeMusic(app.iThemeIndex);

    engine::LayerColor* dim = engine::LayerColor::create({0, 0, 0, kDimOpacity});
    dim->addChild(CommFunc::createBackgroundTarget());
    field->addChild(dim);

    // Comes after the field was added, since initMenu finds it by its tag.
    initMenu();

    ENGINE_LOG("==iApp->iWorldRaceType===%d===", app.iWorldRaceType.load(std::memory_order_acquire));
    const RadarFiles& files = kRadars[app.iWorldRaceType.load(std::memory_order_acquire) == 2 ? 1 : 0];
    engine::ArmatureDataManager::getInstance().addArmatureFileInfo(files.image, files.plist, files.config);
    engine::Armature* radar = engine::Armature::create(files.name);
    radar->getAnimation()->playWithIndex(0);
    radar->updateBones();
    radar->setPosition(win.width / 2, win.height / 2 + kRadarLift);
    field->addChild(radar, 1, kRadarTag);

    // What the armature shows is the radar's outline (its content size is zero).
    const float radarBottom = radar->getPositionY() + radar->displayBounds().getMinY();
    engine::LabelBMFont* match = ScreenParts::label(ScreenParts::text("macth"), "font_new_21.fnt");
    match->setScale(kMatchScale);
    match->setPosition(win.width / 2, radarBottom - kMatchDrop);
    field->addChild(match, 1);

    pSecondsLabel = ScreenParts::label(std::to_string(kPolls), "font_new_19.fnt");
    pSecondsLabel->setScale(kSecondsScale);
    // Content sizes are unscaled, so both heights are multiplied by their scales. A match line
    // centred at 390 and 50 high has its top at 390 + 15 = 405; a seconds label 40 high is then
    // centred at 405 + 35 + 16 = 456.
    const float matchTop = match->getPositionY() + match->getContentSize().height * kMatchScale / 2;
    pSecondsLabel->setPosition(win.width / 2, matchTop + kSecondsGap +
                                                  pSecondsLabel->getContentSize().height * kSecondsScale / 2);
    pSecondsLabel->setVisible(false);
    field->addChild(pSecondsLabel, 1, kSecondsTag);
}

void ShowLeiDaLayer::initMenu() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::MenuItemImage* back =
        engine::MenuItemImage::create(kBackFile, kBackFile, this, &ShowLeiDaLayer::doMenu);
    const engine::Size size = back->getContentSize();
    back->setPosition(size.width / 2 + kBackInsetX, win.height - size.height / 2 - kBackInsetY);
    back->setTag(kBackTag);
    engine::Menu* menu = engine::Menu::create({back});
    menu->setPosition(0, 0);
    menu->setTouchPriority(ScreenParts::kMenuTouchPriority);
    getChildByTag(kBackdropTag)->addChild(menu, 2, kMenuTag);
}

void ShowLeiDaLayer::doMenu(engine::Node* item) {
    ScreenParts::playEffect(ScreenParts::kClickSound);
    if (item == nullptr || item->getTag() != kBackTag) return;
    // Holds the layer to the end of the method: the removal, or an observer of the message, may
    // drop the last other reference.
    engine::RefPtr<ShowLeiDaLayer> keep(this);
    engine::NotificationCenter::getInstance()->postNotification(notify::kUpdateCheckMsg);
    removeFromParentAndCleanup(true);
}

void ShowLeiDaLayer::countDown(float) {
    // At 0 the count stays, but the clock ticks on until the last poll has gone, which is later
    // when another poll is still out.
    if (iRemaining > 0) {
        --iRemaining;
        pSecondsLabel->setString(std::to_string(iRemaining));
    }
    // A second that finds a poll still out makes the next one go as soon as its reply came.
    if (bPolling)
        bPollDue = true;
    else
        raceTimeUpdate();
}

void ShowLeiDaLayer::raceTimeUpdate() {
    // Decided when the poll goes, not when it fell due: one that fell due at 1 but had to wait
    // until 0 is the last.
    const bool last = iRemaining <= 0;
    const std::string url = ServerUrls::racePoll(!bPolled, last);
    ENGINE_LOG("surl=====比赛==%s", url.c_str());
    ENGINE_LOG("iHeroSelectedIndex===%d", Hero::getInstance()->getIndex());
    // Set only after the address was built, which needs bPolled as it was before this poll.
    bPolling = bPolled = true;
    bPollDue = false;
    if (last) {
        bLastSent = true;
        unschedule(&ShowLeiDaLayer::countDown);
    }
    // The lambda holds a bare this; passing the layer as receiver keeps it alive until the lambda
    // has run.
    ServerRequest::send(url, this, [this](const engine::HttpResponse& r) { onRaceRequestCompleted(r); });
}

void ShowLeiDaLayer::onRaceRequestCompleted(const engine::HttpResponse& response) {
    bPolling = false;
    // Closed meanwhile: the player gave the wait up, so a late match must not pull him into a race.
    if (!isRunning()) return;
    AppState& app = ScreenParts::state();
    ENGINE_LOG("response code: %d", response.statusCode);
    // One failed poll ends the search, whatever seconds are left. A warning already there is
    // removed first, so two never lie on top of each other.
    if (!ServerReplies::succeeded(response)) {
        ENGINE_LOG("response failed");
        ENGINE_LOG("error buffer: %s", response.errorText.c_str());
        unschedule(&ShowLeiDaLayer::countDown);
        removeChildByTag(kWarningTag, true);
        addChild(RaceWarnLayer::crateRaceWarn(app.iLeiDaFrom), kWarningZ, kWarningTag);
        return;
    }
    const bool online = ServerReplies::readRaceReply(response, app);
    if (!online && !bLastSent) {
        if (bPollDue) raceTimeUpdate();
        return;
    }
    // Without a match readRaceReply stored nothing, so on the last poll the offered opponent is
    // read here.
    if (!online) ServerReplies::readRaceOpponent(response, app);
    unschedule(&ShowLeiDaLayer::countDown);
    // An observer may remove the radar while the message is posted. The opponent record is already
    // filled by then.
    engine::RefPtr<ShowLeiDaLayer> keep(this);
    engine::NotificationCenter::getInstance()->postNotification(notify::kVsInitSuccess);
    app.bVSMatched = true;
}

// Reached through the back button and through any other removal from the running scene, so the
// host hears of the closing whichever way it happens.
void ShowLeiDaLayer::onExit() {
    Layer::onExit();
    HostServices::get().doReactive(HostServices::kEventScreenClosed);
}

} // namespace game
