#include "desktop/AutoPlayer.h"

#include "desktop/HostPage.h"
#include "desktop/MessagePage.h"
#include "desktop/RacePage.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameApplication.h"
#include "game/kit/Hero.h"
#include "game/menus/MainLayer.h"
#include "game/online/BeforePVPLayer.h"
#include "game/play/Fire.h"
#include "game/play/GameBgLayer.h"
#include "game/play/GameScene.h"
#include "game/play/Spring.h"
#include "game/play/Wall.h"
#include "game/progress/EvaluateLayer.h"
#include "game/progress/ResultLayer.h"

#include <cmath>

namespace desktop {

namespace {

constexpr float kScanStep = 4.0f;
// The wall test probes this far above and below the hero's centre (2.5 % of the height), plus a margin
// for what the eye cannot judge exactly.
constexpr float kProbeFraction = 0.025f;
constexpr float kMargin = 24.0f;
// Where a sliding opening's lower edge turns back, as a fraction of the height.
constexpr float kSlideFloor = 0.4375f;
// Taps on buttons are spaced out, as a person's would be.
constexpr int kButtonCooldown = 30;
constexpr int kMenuLook = 120;
constexpr int kResultLook = 180;
constexpr int kPageLook = 60;
// A menu button whose page depends on the server's answer is not pressed again before this.
constexpr int kAnswerWait = 600;
// How long an empty message page is read before it is closed.
constexpr int kEmptyPageLook = 240;

engine::Node* path(engine::Node* node, std::initializer_list<int> tags) {
    for (int tag : tags) {
        if (!node) return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

// The first node tagged tag in the tree under node, depth first.
engine::Node* findTag(engine::Node* node, int tag) {
    for (engine::Node* child : node->getChildren()) {
        if (child->getTag() == tag) return child;
        if (engine::Node* found = findTag(child, tag)) return found;
    }
    return nullptr;
}

engine::Point centreOf(const engine::Node* node) {
    const engine::Rect box = node->boundingBox();
    const engine::Point middle{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    return node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle;
}

engine::Node* pageButton(engine::Node* page, int tag) {
    return path(page, {desktop::HostPage::kPanelTag, desktop::HostPage::kMenuTag, tag});
}

} // namespace

bool AutoPlayer::parseMode(std::string_view name, Mode& mode) {
    static constexpr std::pair<std::string_view, Mode> kModes[] = {
        {"normal", Mode::Normal}, {"duel", Mode::Duel}, {"race", Mode::Race}, {"revenge", Mode::Revenge}};
    for (const auto& [text, value] : kModes) {
        if (text == name) {
            mode = value;
            return true;
        }
    }
    return false;
}

bool AutoPlayer::openingOf(const game::Wall* wall, float& low, float& high) {
    const float height = engine::Director::getInstance()->getVisibleSize().height;
    const float x = wall->convertToWorldSpaceAR({0.0f, 0.0f}).x;
    // Nothing moves while the column is scanned, so each half's transform and boxes are taken once.
    const game::Fire::HitShape top = wall->getTopFire()->hitShape();
    const game::Fire::HitShape bottom = wall->getBottomFire()->hitShape();
    if (x == scan_.x && height == scan_.height && top == scan_.top && bottom == scan_.bottom) {
        low = scan_.low;
        high = scan_.high;
        return high > low;
    }
    auto blocked = [&](const engine::Point& p) { return top.contains(p) || bottom.contains(p); };
    // The widest free run of the three columns the hero's probe sweeps.
    float bestLow = 0.0f, bestHigh = -1.0f, runLow = -1.0f;
    for (float y = 0.0f; y <= height; y += kScanStep) {
        const bool free = !blocked({x - 30.0f, y}) && !blocked({x, y}) && !blocked({x + 30.0f, y});
        if (free && runLow < 0) runLow = y;
        if ((!free || y + kScanStep > height) && runLow >= 0) {
            const float runHigh = free ? y : y - kScanStep;
            if (runHigh - runLow > bestHigh - bestLow) {
                bestLow = runLow;
                bestHigh = runHigh;
            }
            runLow = -1.0f;
        }
    }
    low = bestLow;
    high = bestHigh;
    scan_ = {x, height, top, bottom, low, high};
    return high > low;
}

std::string AutoPlayer::shotAfterFrame(bool& finished) {
    finished = false;
    game::GameScene* scene = game::GameScene::current();
    game::GameApplication* app = game::GameApplication::getInstance();
    if (!scene || !app) return {};
    game::Hero* hero = game::Hero::getInstance();
    // Pictures in order, each once: the menu, the tutorial if it runs, the round, the death, the result.
    enum Shot { Menu, Tutorial, Round, Death, Result, Page, Intro, None };
    Shot screen = None;
    if (scene->getChildByTag(game::GameScene::kResultLayerTag)) {
        screen = Result;
    } else if (HostPage::current()) {
        screen = Page;
    } else if (scene->getChildByTag(game::GameScene::kBeforePvpTag)) {
        screen = Intro;
    } else if (scene->getChildByTag(game::GameScene::kMainLayerTag) && !scene->isStarted()) {
        screen = Menu;
    } else if (app->bInHelp) {
        screen = Tutorial;
    } else if (scene->isStarted() && !scene->isRoundRunning()) {
        screen = Death;
    } else if (scene->isRoundRunning()) {
        screen = Round;
    }
    // A screen's wait counts from when it came up, not from the last picture: the result screen comes
    // up long after the death picture, and would otherwise be taken before its entrance has run.
    if (screen != screen_) {
        screen_ = screen;
        stateFrames_ = 0;
    }
    ++stateFrames_;
    auto take = [this](int shot, const char* name) -> std::string {
        if (shotsTaken_ & (1 << shot)) return {};
        shotsTaken_ |= 1 << shot;
        return name;
    };
    switch (screen) {
    case Result:
        if (stateFrames_ < kResultShotFrames) return {};
        finished = true;
        score_ = hero->getCount();
        return take(Result, "result");
    case Page: {
        const bool loaded = pageButton(HostPage::current(), MessagePage::kFirstRevengeTag) ||
                            pageButton(HostPage::current(), RacePage::kTypeOneTag);
        return loaded && stateFrames_ >= 30 ? take(Page, "page") : std::string();
    }
    case Intro:
        return app->bInBeforePK && stateFrames_ >= 30 ? take(Intro, "intro") : std::string();
    case Menu:
        return stateFrames_ >= 60 ? take(Menu, "menu") : std::string();
    case Tutorial:
        sawTutorial_ = true;
        return stateFrames_ >= 150 ? take(Tutorial, "tutorial") : std::string();
    case Death:
        return stateFrames_ >= 20 ? take(Death, "death") : std::string();
    case Round:
        return hero->getCount() >= 8 && !hero->isCrossing() ? take(Round, "round") : std::string();
    case None:
        break;
    }
    return {};
}

std::optional<engine::Point> AutoPlayer::decide() {
    if (cooldown_ > 0) --cooldown_;
    game::GameScene* scene = game::GameScene::current();
    game::GameApplication* app = game::GameApplication::getInstance();
    if (!scene || !app) return std::nullopt;

    if (HostPage::current()) return onHostPage();
    pageFrames_ = 0;
    if (engine::Node* intro = scene->getChildByTag(game::GameScene::kBeforePvpTag)) {
        engine::Node* start = path(intro, {game::BeforePVPLayer::kMenuTag, game::BeforePVPLayer::kStartTag});
        if (start && start->isVisible() && app->bInBeforePK && cooldown_ == 0) {
            cooldown_ = kButtonCooldown;
            return centreOf(start);
        }
        return std::nullopt;
    }
    if (app->bInHelp) {
        game::GameBgLayer* field = scene->getBgLayer();
        engine::Node* start =
            path(field, {game::GameBgLayer::kHelpMenuTag, game::GameBgLayer::kHelpStartTag});
        if (start && field->isHelpPlayable() && cooldown_ == 0) {
            cooldown_ = kButtonCooldown;
            return centreOf(start);
        }
        return std::nullopt;
    }
    if (scene->isRoundRunning()) return playRound();
    if (engine::Node* result = scene->getChildByTag(game::GameScene::kResultLayerTag)) {
        // After a look at the result, play again; a rating prompt over it is put off first.
        if (++resultFrames_ < kResultLook) return std::nullopt;
        resultFrames_ = 0;
        if (engine::Node* prompt = result->getChildByTag(game::EvaluateLayer::kPromptTag)) {
            engine::Node* later = findTag(prompt, game::EvaluateLayer::kLaterTag);
            return later ? std::optional<engine::Point>(centreOf(later)) : std::nullopt;
        }
        if (engine::Node* replay = path(result, {game::ResultLayer::kMenuTag, game::ResultLayer::kReplayTag}))
            return centreOf(replay);
        return std::nullopt;
    }
    const int button = mode_ == Mode::Duel      ? game::MainLayer::kVersusTag
                       : mode_ == Mode::Race    ? game::MainLayer::kRaceTag
                       : mode_ == Mode::Revenge ? game::MainLayer::kRevengeTag
                                                : game::MainLayer::kPlayTag;
    if (engine::Node* press =
            path(scene, {game::GameScene::kMainLayerTag, game::MainLayer::kMenuTag, button})) {
        // A person looks at the menu for a moment before pressing.
        if (++menuFrames_ < kMenuLook || cooldown_ > 0 || app->bInOpenAnim) return std::nullopt;
        menuFrames_ = 0;
        // The world race and the messages wait for the host's page, which waits for the server.
        cooldown_ = mode_ == Mode::Race || mode_ == Mode::Revenge ? kAnswerWait : kButtonCooldown;
        return centreOf(press);
    }
    return std::nullopt;
}

std::optional<engine::Point> AutoPlayer::onHostPage() {
    engine::Node* page = HostPage::current();
    if (++pageFrames_ < kPageLook) return std::nullopt;
    engine::Node* choice = pageButton(page, RacePage::kTypeOneTag);
    if (!choice) choice = pageButton(page, MessagePage::kFirstRevengeTag);
    // A message page with nothing to choose is closed after a look; the menu is tried again later.
    if (!choice && pageFrames_ >= kEmptyPageLook) choice = pageButton(page, MessagePage::kCloseTag);
    if (!choice) return std::nullopt;
    pageFrames_ = 0;
    cooldown_ = kButtonCooldown;
    return centreOf(choice);
}

std::optional<engine::Point> AutoPlayer::playRound() {
    game::GameScene* scene = game::GameScene::current();
    game::GameBgLayer* field = scene->getBgLayer();
    game::Hero* hero = game::Hero::getInstance();
    game::Wall* wall = field ? field->getCurWall() : nullptr;
    if (!wall || hero->isDie()) return std::nullopt;
    float low = 0.0f, high = 0.0f;
    if (!openingOf(wall, low, high)) return std::nullopt;
    // How the opening moved since the last frame: moving walls are led, as the eye follows them.
    float lowSpeed = 0.0f, highSpeed = 0.0f;
    if (wall == lastWall_ && std::fabs(low - lastLow_) < 40.0f && std::fabs(high - lastHigh_) < 40.0f) {
        lowSpeed = low - lastLow_;
        highSpeed = high - lastHigh_;
    }
    lastWall_ = wall;
    lastLow_ = low;
    lastHigh_ = high;

    const float startY = game::Hero::getStartPos().y;
    if (!hero->isRotateable() || hero->getPositionY() < startY) return std::nullopt;

    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    const float reach = size.height * kProbeFraction + kMargin;
    const game::Spring* spring = field->getCurSpring();
    const bool lastChance = spring == nullptr || !spring->isTouchable();

    // Try every moment left in this bounce: the hero holds still from the tap to the end of the crossing,
    // so the test finds it where it was tapped, while a moving opening goes on moving.
    float y = hero->getPositionY();
    float v = hero->getVec();
    const float g = hero->getGravity();
    int best = -1, bestAny = -1;
    float bestError = 1e9f, bestAnyError = 1e9f;
    constexpr int middleTestFrame = kTestFrames / 2;
    for (int j = 0; j < 240 && y >= startY; ++j) {
        const float ty = y;
        const float ahead = static_cast<float>(j + kFramesToTest + middleTestFrame);
        float lo = low + lowSpeed * ahead;
        float hi = high + highSpeed * ahead;
        // A sliding opening turns back at the top of the screen and at its lowest place, as one learns by
        // watching a few of them.
        if (lowSpeed == highSpeed && lowSpeed != 0.0f) {
            const float floor = size.height * kSlideFloor;
            if (lo < floor) {
                hi += 2 * (floor - lo);
                lo = 2 * floor - lo;
            } else if (hi > size.height) {
                lo -= 2 * (hi - size.height);
                hi = 2 * size.height - hi;
            }
        }
        const float error = std::fabs(ty - (lo + hi) / 2);
        if (ty - reach >= lo && ty + reach <= hi && error < bestError) {
            bestError = error;
            best = j;
        }
        if (error < bestAnyError) {
            bestAnyError = error;
            bestAny = j;
        }
        y += v;
        v -= g;
    }
    if (best == 0 || (best < 0 && lastChance && bestAny == 0))
        return engine::Point{size.width / 2, size.height / 2};
    return std::nullopt;
}

} // namespace desktop
