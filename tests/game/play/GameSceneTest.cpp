/*
 * Drives a whole game scene frame by frame through the GameSceneTest fixture and checks what it
 * shows, stores, logs and tells the host. Tests steer the scene as the game does, by posted
 * notices, taps and the back key, or set flags on the shared application object first and then let
 * the scene act on them. Time is counted in frames at 60 to the second, so delays are checked from
 * both sides, just before and just after they end. Versus tests talk to a loopback address and, as
 * the network runs in real time, wait by the clock instead. Derived fixtures swap audio or text
 * engines before the scene is built and put them back after it is gone.
 */
#include "engine/io/HttpClient.h"
#include "engine/io/HttpResponse.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/render/TextRasterizer.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/SpriteFrame.h"
#include "game/app/TaskTable.h"
#include "game/kit/ScreenParts.h"
#include "game/menus/MainLayer.h"
#include "game/online/OnlineConfig.h"
#include "game/online/WaitIndicator.h"
#include "game/play/Fire.h"
#include "game/play/GameBgLayer.h"
#include "game/play/Spring.h"
#include "game/play/Wall.h"
#include "game/play/WallLayer.h"
#include "game/progress/EvaluateLayer.h"
#include "game/progress/TaskChain.h"
#include "game/progress/TasksTipsLayer.h"
#include "tests/game/play/GameSceneFixture.h"
#include "tests/game/play/PlayFieldTest.h"
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace scenetest {
namespace {

using game::GameScene;

TEST_F(GameSceneTest, LoadStepSetsStartGeometryFromThePicturesAndQueuesThreeRows) {
    auto& frames = engine::SpriteFrameCache::getInstance();
    // The theme number is part of the spring picture's name, for example "spring2_3_1.png", so a
    // value outside 1 to 4 would ask for a frame of no theme; the asserts stop the test before
    // that.
    const int theme = app->iThemeIndex;
    ASSERT_GE(theme, 1);
    ASSERT_LE(theme, 4);
    const double springH =
        frames.getSpriteFrameByName("spring" + std::to_string(theme) + "_3_1.png")->getOriginalSize().height;
    const double heroH = frames.getSpriteFrameByName("hero_1_touch_1.png")->getOriginalSize().height;
    // A height of zero would let the formulas below hold without proving that the pictures were
    // measured.
    ASSERT_GT(springH, 0);
    ASSERT_GT(heroH, 0);

    EXPECT_FLOAT_EQ(scene->getSpringStart().x, 270.0f);
    EXPECT_FLOAT_EQ(scene->getSpringStart().y, 192.0f);
    EXPECT_FLOAT_EQ(scene->getHeroStart().x, 270.0f);
    // The hero stands on the spring: 192 for the ground, 0.82 of the spring's height, then half
    // the hero's height scaled by 1.85. With both pictures 100 high that is 192 + 82 + 92.5 =
    // 366.5.
    EXPECT_FLOAT_EQ(scene->getHeroStart().y, static_cast<float>(192.0 + springH * 0.82 + heroH * 0.5 * 1.85));
    // The fall line lies a little below the spring's top. With both pictures 100 high it is 192 +
    // 100 - 30 = 262, about 104 under the hero's start of 366.5.
    EXPECT_FLOAT_EQ(scene->getFallLimitY(), static_cast<float>(192.0 + springH - heroH * 0.3));
    // The tutorial's start height is derived from the normal one, so the two move together: with
    // pictures 100 high, 366.5 - 50 - 192 + 300 = 424.5.
    EXPECT_FLOAT_EQ(game::Hero::helpStartPos.y,
                    static_cast<float>(scene->getHeroStart().y - springH * 0.5 - 192.0 + 300.0));

    EXPECT_EQ(app->arrWallInfos.size(), 3u);
    // Loading moves the cursor on by the three rows it queues. A replay and a return to the menu
    // leave it at 0 instead, as later tests check.
    EXPECT_EQ(app->iCourseCursor, 3);
    // The number of normal rows comes from the loaded course data, so that the test does not
    // depend on it; the other three counts are fixed here.
    const int normalRows = static_cast<int>(scene->getCourseData().arrNorInfos.size());
    EXPECT_TRUE(logged("========= nor intdex 1   count " + std::to_string(normalRows)));
    EXPECT_TRUE(logged("========= help intdex 4   count 4"));
    EXPECT_TRUE(logged("========= pvpindex intdex 10   count 10"));
    EXPECT_TRUE(logged("========= vsindex intdex 10   count 10"));
    for (const auto& line : log)
        EXPECT_EQ(line.find("safe row"), std::string::npos) << line;
}

// The menu pose keeps the round's panels in the tree but hidden, so that starting a round need
// only show them. The table pairs tag, z order and visibility.
TEST_F(GameSceneTest, MenuPoseShowsTheChildrenByTagWithTheRoundPanelsHidden) {
    const struct {
        int tag;
        int z;
        bool visible;
    } children[] = {
        {GameScene::kBgLayerTag, 0, true},      {GameScene::kScorePanelTag, 0, false},
        {GameScene::kCoinPanelTag, 0, false},   {GameScene::kHandTag, 0, false},
        {GameScene::kPlayerPanelTag, 0, false}, {GameScene::kEnemyPanelTag, 0, false},
        {GameScene::kMainLayerTag, 100, true},
    };
    for (const auto& c : children) {
        engine::Node* child = scene->getChildByTag(c.tag);
        // Stops the test on a missing child, since the next lines dereference it; the streamed tag
        // tells which row failed.
        ASSERT_NE(child, nullptr) << c.tag;
        EXPECT_EQ(child->getZOrder(), c.z) << c.tag;
        EXPECT_EQ(child->isVisible(), c.visible) << c.tag;
    }
    game::Hero* hero = game::Hero::getInstance();
    EXPECT_EQ(hero->getParent(), scene);
    EXPECT_EQ(hero->getZOrder(), 1);
    // On the menu hero and spring stand at x = 540, while the height is already that of the start
    // position. The round's start therefore moves them sideways only, to 270.
    EXPECT_FLOAT_EQ(hero->getPositionX(), 540.0f);
    EXPECT_FLOAT_EQ(hero->getPositionY(), scene->getHeroStart().y);
    EXPECT_FLOAT_EQ(scene->getBgLayer()->getCurSpring()->getPositionX(), 540.0f);
    engine::Node* coins = scene->getChildByTag(GameScene::kCoinPanelTag);
    // The coin label already carries the stored amount while its panel is both hidden and fully
    // transparent.
    EXPECT_EQ(text(coins->getChildByTag(GameScene::kCoinLabelTag)),
              std::to_string(stored(game::SettingsKeys::USERDATA_BIAONUM)));
    EXPECT_EQ(coins->getOpacity(), 0);
    EXPECT_FALSE(scene->isReady());
}

TEST_F(GameSceneTest, SharedSheetsAndArmaturesLiveAsLongAsTheScene) {
    for (const auto& sheet : GameScene::sharedSheets())
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance().isSheetLoaded(sheet)) << sheet;
    for (const auto& armature : GameScene::sharedArmatures())
        EXPECT_TRUE(engine::ArmatureDataManager::getInstance().isFileAdded(armature)) << armature;
    // The total, 43, guards the list itself: a sheet dropped from it would otherwise go unnoticed,
    // as the loops here check only what the list names.
    EXPECT_EQ(GameScene::sharedSheets().size(), 28u + 8u + 5u + 2u);
    // Both steps are needed before the second pass: the director gives up the running scene, and
    // clearing the pool drops references still waiting there. The lists can be read afterwards
    // because they are static functions, not members of a living scene.
    engine::Director::destroyInstance();
    pool.clear();
    for (const auto& sheet : GameScene::sharedSheets())
        EXPECT_FALSE(engine::SpriteFrameCache::getInstance().isSheetLoaded(sheet)) << sheet;
    for (const auto& armature : GameScene::sharedArmatures())
        EXPECT_FALSE(engine::ArmatureDataManager::getInstance().isFileAdded(armature)) << armature;
}

// Plays a full round by automatic taps. It follows the start slide, the death, the two-second
// pause and then the values stored when the result screen comes up.
TEST_F(GameSceneTest, RoundPlayedByTapsStoresScoreBestAndCoinsAndShowsTheResultTwoSecondsLater) {
    const int coinsBefore = stored(game::SettingsKeys::USERDATA_BIAONUM);
    startNormalRound();
    EXPECT_EQ(scene->getChildByTag(GameScene::kMainLayerTag), nullptr);
    EXPECT_EQ(hostCount("doReactive 2000"), 1);
    frames(1);
    EXPECT_TRUE(app->bHeroMoveX); // the 0.3 s slide to the start column
    // The slide of 0.3 s takes 18 frames, so 31 frames in all leave it well behind.
    frames(30);
    EXPECT_FALSE(app->bHeroMoveX);
    EXPECT_TRUE(scene->isStarted());
    EXPECT_FLOAT_EQ(game::Hero::getInstance()->getPositionX(), 270.0f);
    EXPECT_TRUE(scene->getChildByTag(GameScene::kScorePanelTag)->isVisible());

    ASSERT_TRUE(playUntilDeath());
    game::Hero* hero = game::Hero::getInstance();
    ASSERT_FALSE(scene->isRoundRunning());
    const int score = hero->getCount();
    // A score above 5 shows that the automatic player really got through walls, which makes the
    // comparisons with the stored values meaningful.
    EXPECT_GT(score, 5);
    EXPECT_EQ(text(scene->getChildByTag(GameScene::kScorePanelTag)->getChildByTag(GameScene::kScoreLabelTag)),
              std::to_string(score));
    EXPECT_EQ(app->iRoundEnd, 1);

    // Two seconds are 120 frames: at 119 the result screen must still be absent, and two frames
    // later it must be there. The one-frame margin on both sides absorbs rounding of the frame
    // time.
    frames(119);
    EXPECT_EQ(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    frames(2);
    ASSERT_NE(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    EXPECT_EQ(scene->getChildByTag(GameScene::kResultLayerTag)->getZOrder(), 100);
    EXPECT_EQ(stored(game::SettingsKeys::USER_KEY_SCORE), score);
    EXPECT_EQ(stored(game::SettingsKeys::USER_KEY_BEST), score);
    const int coins = stored(game::SettingsKeys::USERDATA_BIAONUM);
    // Coins are bounded, not fixed, because it depends on the rows drawn how many lie in the way.
    // The upper bound allows at most one coin for each crossing scored.
    EXPECT_GE(coins, coinsBefore);
    EXPECT_LE(coins, coinsBefore + score);
    EXPECT_EQ(text(scene->getChildByTag(GameScene::kCoinPanelTag)->getChildByTag(GameScene::kCoinLabelTag)),
              std::to_string(coins));
}

TEST_F(GameSceneTest, ALowerScoreKeepsTheBest) {
    // A best of 10000 is far beyond what the automatic player reaches, so this round's score must
    // be stored without replacing it.
    game::UserDefault::saveIntCf(game::SettingsKeys::USER_KEY_BEST, 10000);
    startNormalRound();
    waitForRound();
    ASSERT_TRUE(playUntilDeath());
    frames(121);
    EXPECT_EQ(stored(game::SettingsKeys::USER_KEY_BEST), 10000);
    EXPECT_EQ(stored(game::SettingsKeys::USER_KEY_SCORE), game::Hero::getInstance()->getCount());
}

// Leaves the hero on the spring without a tap. The round must end by itself, with no crossing
// counted.
TEST_F(GameSceneTest, WithoutTapsTheWornOutSpringLetsTheHeroFallToTheFallLine) {
    startNormalRound();
    waitForRound();
    // Starts far above the playfield so that the first frame's height replaces it.
    float lowest = 1e9f;
    int n = 0;
    // The limit of 2000 frames, some 33 seconds, keeps a round that fails to end from hanging the
    // test; the check of bDie below then reports it.
    while (scene->isRoundRunning() && n++ < 2000) {
        frames(1);
        lowest = std::min(lowest, game::Hero::getInstance()->getPositionY());
    }
    EXPECT_TRUE(app->bDie);
    EXPECT_EQ(game::Hero::getInstance()->getCount(), 0);
    EXPECT_LE(lowest, scene->getFallLimitY());
    // The hero may overshoot the line by part of a frame's fall, since its height is looked at
    // once a frame. A fall of 60 or more past it would mean that the line was not acted on.
    EXPECT_GT(lowest, scene->getFallLimitY() - 60.0f);
    EXPECT_FALSE(scene->getBgLayer()->getCurSpring()->isTouchable());
}

TEST_F(GameSceneTest, ReplayStartsAtCoursePositionZeroWithThreeRowsQueued) {
    startNormalRound();
    waitForRound();
    ASSERT_TRUE(playUntilDeath());
    frames(121);
    ASSERT_NE(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    post("game_replay");
    EXPECT_EQ(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    EXPECT_TRUE(app->bInGame);
    EXPECT_TRUE(scene->isStarted());
    EXPECT_EQ(app->arrWallInfos.size(), 3u);
    // The three queued rows are the opening ones and do not count as course positions here, which
    // is why the cursor is 0 and not 3 as after loading.
    EXPECT_EQ(app->iCourseCursor, 0);
    EXPECT_EQ(game::Hero::getInstance()->getCount(), 0);
    EXPECT_FLOAT_EQ(game::Hero::getInstance()->getPositionX(), 270.0f);
    EXPECT_EQ(text(scene->getChildByTag(GameScene::kScorePanelTag)->getChildByTag(GameScene::kScoreLabelTag)),
              "0");
    // The first crossing draws the fourth wall for position 0 again.
    ASSERT_TRUE(
        playWhile([this] { return !game::Hero::getInstance()->isCrossing() && scene->isRoundRunning(); },
                  "the first crossing"));
    // The queue falls from the three rows seen above to one, and drawing for position 0 moves the
    // cursor on to 1.
    EXPECT_EQ(app->arrWallInfos.size(), 1u);
    EXPECT_EQ(app->iCourseCursor, 1);
}

TEST_F(GameSceneTest, HomeFromTheResultScreenRestoresTheMenuPose) {
    startNormalRound();
    waitForRound();
    ASSERT_TRUE(playUntilDeath());
    frames(121);
    // Going home must undo what the round changed: the result screen goes, the menu returns, the
    // score panel hides and the hero is back at 540.
    post("game_home");
    EXPECT_TRUE(logged("============ callhome start"));
    EXPECT_EQ(hostCount("doReactive 2001"), 1);
    EXPECT_EQ(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    ASSERT_NE(scene->getChildByTag(GameScene::kMainLayerTag), nullptr);
    EXPECT_TRUE(app->bInMain);
    EXPECT_FALSE(app->bInGame);
    EXPECT_FALSE(scene->isReady());
    EXPECT_FALSE(scene->getChildByTag(GameScene::kScorePanelTag)->isVisible());
    EXPECT_FLOAT_EQ(game::Hero::getInstance()->getPositionX(), 540.0f);
    EXPECT_EQ(app->iCourseCursor, 0);
}

engine::Rect worldBox(const engine::Node* node) {
    // A bounding box is given in the parent's coordinates, so the parent's transform takes it to
    // the world; the node's own would apply its position twice. The node must therefore have a
    // parent.
    return node->getParent()->nodeToWorldTransform().apply(node->boundingBox());
}

// Each time the tutorial's hand comes up, it stands in open space: on no wall half, off the hero.
TEST_F(GameSceneTest, TutorialHandComesUpBesideTheWallsNotOnThem) {
    // These flags must be set before the notice is posted, as they decide that play begins with
    // the tutorial and not with a normal round.
    app->bInHelp = true;
    app->iHelpFrom = 1;
    app->bInMain = false;
    post("notifa_game_play");
    const engine::Node* hand = scene->getChildByTag(GameScene::kHandTag);
    int shows = 0;
    bool shown = false;
    // Eight seconds of frames give the tutorial time to bring up the hand at least three times.
    for (int i = 0; i < 60 * 8; ++i) {
        frames(1);
        // Only the frame on which the hand turns from hidden to visible is checked. While it stays
        // up, walls and hero move on and may well pass under it.
        if (hand->isVisible() && !shown) {
            ++shows;
            SCOPED_TRACE(shows);
            const engine::Rect box = worldBox(hand);
            EXPECT_FALSE(box.intersectsRect(worldBox(game::Hero::getInstance())));
            for (engine::Node* node : scene->getBgLayer()->getWallLayer()->getChildren()) {
                // The wall layer also may hold children that are not walls; the cast gives null
                // for those and they are passed over.
                const auto* wall = dynamic_cast<const game::Wall*>(node);
                if (wall == nullptr) continue;
                // The two halves are tested one by one, because the gap between them is open space
                // where the hand is allowed to stand.
                for (const game::Fire* half : {wall->getTopFire(), wall->getBottomFire()}) {
                    const engine::Rect halfBox = worldBox(half);
                    EXPECT_FALSE(box.intersectsRect(halfBox))
                        << "hand " << box.getMinX() << "," << box.getMinY() << " .. " << box.getMaxX() << ","
                        << box.getMaxY() << "; half " << halfBox.getMinX() << "," << halfBox.getMinY()
                        << " .. " << halfBox.getMaxX() << "," << halfBox.getMaxY();
                }
            }
        }
        shown = hand->isVisible();
    }
    // Without this the test would pass when the hand never came up, since none of the checks in
    // the loop would have run.
    EXPECT_GE(shows, 3);
}

TEST_F(GameSceneTest, ForcedTutorialCrossesByItselfIgnoresTouchesAndLeadsIntoTheRound) {
    // The default is false, so this holds only if the flag is really stored as true: the player
    // has yet to see the tutorial.
    ASSERT_TRUE(game::UserDefault::getBoolCfgByKey(game::SettingsKeys::TAG_NEED_HELP, false));
    app->bInHelp = true;
    app->iHelpFrom = 1;
    app->bInMain = false;
    post("notifa_game_play");
    EXPECT_EQ(scene->getChildByTag(GameScene::kMainLayerTag), nullptr);
    EXPECT_TRUE(scene->isStarted());
    EXPECT_FALSE(scene->getChildByTag(GameScene::kScorePanelTag)->isVisible());
    bool handSeen = false;
    // The loop steps no frames of its own and relies on tapAt to move the game on. The crossings
    // counted below must come from the tutorial itself, not from these taps.
    for (int i = 0; i < 60 * 8; ++i) {
        tapAt({540, 960}); // never claimed, never a crossing of its own
        handSeen = handSeen || scene->getChildByTag(GameScene::kHandTag)->isVisible();
    }
    game::Hero* hero = game::Hero::getInstance();
    EXPECT_FALSE(hero->isDie());
    EXPECT_GE(hero->getCount(), 3);
    EXPECT_TRUE(handSeen);
    EXPECT_TRUE(scene->getBgLayer()->isHelpPlayable());

    // The back key cannot skip the first tutorial.
    scene->keyBackClicked();
    EXPECT_TRUE(logged("----====inHelp"));
    EXPECT_TRUE(app->bInHelp);

    // Leaving the tutorial goes straight into a normal round without passing the menu. The count
    // starts again at 0, so the tutorial's crossings are not scored.
    post("msg_exit_help");
    EXPECT_FALSE(app->bInHelp);
    // A death sets this value to 1; the end of the tutorial sets it to 2.
    EXPECT_EQ(app->iRoundEnd, 2);
    EXPECT_TRUE(app->bInGame);
    EXPECT_TRUE(scene->isStarted());
    // The default is true here, so an absent value would fail: the flag must have been stored as
    // false.
    EXPECT_FALSE(game::UserDefault::getBoolCfgByKey(game::SettingsKeys::TAG_NEED_HELP, true));
    EXPECT_EQ(scene->getChildByTag(GameScene::kMainLayerTag), nullptr);
    EXPECT_TRUE(scene->getChildByTag(GameScene::kScorePanelTag)->isVisible());
    EXPECT_EQ(app->arrWallInfos.size(), 3u);
    EXPECT_EQ(hero->getCount(), 0);
    ASSERT_TRUE(playUntilDeath());
    EXPECT_GT(hero->getCount(), 0);
}

// The opponent's number follows the player's up to the opponent's record; the knock-out comes with the
// crossing that passes it.
struct DuelScoreCase {
    // The number the opponent's panel climbs to and then holds.
    int enemyScore;
    std::vector<std::string> shown; // on the opponent's panel after crossings 1, 2, ...
    // One crossing more than the record, as equalling it does not yet win.
    int knockOutAt;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failure would show the parameter as raw bytes.
void PrintTo(const DuelScoreCase& c, std::ostream* out) {
    *out << "opponent's record " << c.enemyScore << ", knock-out at crossing " << c.knockOutAt;
}

// Runs the duel cases with an audio engine that records the names of played effects, so that the
// knock-out sound can be counted.
class DuelScoreTest : public GameSceneTest, public ::testing::WithParamInterface<DuelScoreCase> {
protected:
    void SetUp() override {
        // The recorder goes in before the scene is built, so that sounds made during setup reach
        // it too. The engine that was there is kept for TearDown.
        previousAudio_ = engine::AudioEngine::setInstance(std::make_unique<playtest::RecordingAudio>());
        // The cast is valid because the line above has just installed this very type. The audio
        // engine slot owns the recorder; this pointer only looks at it and is dead once TearDown
        // puts the old engine back.
        audio = static_cast<playtest::RecordingAudio*>(&engine::AudioEngine::getInstance());
        GameSceneTest::SetUp();
    }
    void TearDown() override {
        // The scene goes first, while the recorder still stands, and the former engine is restored
        // after it: the reverse of SetUp.
        GameSceneTest::TearDown();
        engine::AudioEngine::setInstance(std::move(previousAudio_));
    }
    int played(const std::string& effect) const {
        return static_cast<int>(std::count(audio->effects.begin(), audio->effects.end(), effect));
    }
    playtest::RecordingAudio* audio = nullptr;

private:
    std::unique_ptr<engine::AudioEngine> previousAudio_;
};

TEST_P(DuelScoreTest, ShowsTheOpponentScoreUpToItsRecordAndTheKnockOutOnce) {
    const DuelScoreCase& c = GetParam();
    // The duel state must be complete before startNormalRound, which reads it to choose panels,
    // course and names.
    app->bInPVP = true;
    app->iEnemyScore = c.enemyScore;
    app->iEnemyTollgate = 1;
    app->strEnemyName = "rival";
    // The versus intro has taken the menu's place and slid hero and spring to the start column.
    scene->removeChildByTag(GameScene::kMainLayerTag);
    game::Hero::getInstance()->setPositionX(scene->getHeroStart().x);
    scene->getBgLayer()->getCurSpring()->setPositionX(scene->getHeroStart().x);
    startNormalRound();
    waitForRound();
    EXPECT_TRUE(scene->isRoundRunning());
    game::Hero* hero = game::Hero::getInstance();
    EXPECT_FLOAT_EQ(hero->getPositionX(), 270.0f);
    engine::Node* enemy = scene->getChildByTag(GameScene::kEnemyPanelTag);
    engine::Node* mine = scene->getChildByTag(GameScene::kPlayerPanelTag);
    EXPECT_TRUE(enemy->isVisible());
    EXPECT_TRUE(mine->isVisible());
    EXPECT_FALSE(scene->getChildByTag(GameScene::kScorePanelTag)->isVisible());
    EXPECT_EQ(text(enemy->getChildByTag(GameScene::kNameLabelTag)), "rival");
    EXPECT_EQ(text(enemy->getChildByTag(GameScene::kScoreLabelTag)), "0");
    // The rows come from the first duel course, without coins.
    const game::CourseData& course = scene->getCourseData();
    // Compares the pointers, not the contents: the queued row must be the very object the course
    // data holds at the first index of the first duel course.
    EXPECT_EQ(app->arrWallInfos[0].get(),
              course.arrPvpInfos[static_cast<std::size_t>(course.vecPvpIndexs[0][0])].get());

    const std::size_t crossings = c.shown.size();
    std::vector<std::string> shown;
    // The value -1 means not seen yet; both later keep the first crossing at which the knock-out
    // was noticed.
    int counted = 0, koShown = -1, koPlayed = -1;
    // Runs until one crossing beyond the expected list has been counted, so that the last expected
    // one has been finished and read. For seven entries the loop ends at a count of 8, or earlier
    // if the round ends.
    for (int frame = 0; hero->getCount() < static_cast<int>(crossings) + 1 && scene->isRoundRunning();
         ++frame) {
        ASSERT_LT(frame, kRoundFrames) << "the duel's crossings have not come";
        playFrame();
        // The count may rise while the hero is still crossing. Waiting for the crossing to end,
        // and for a count not yet handled, gives one reading for each crossing.
        if (hero->getCount() != counted && !hero->isCrossing()) {
            counted = hero->getCount();
            frames(8); // the wall layer's score update follows the scroll
            shown.push_back(text(enemy->getChildByTag(GameScene::kScoreLabelTag)));
            EXPECT_EQ(text(mine->getChildByTag(GameScene::kScoreLabelTag)), std::to_string(counted));
            if (koShown < 0 && enemy->getChildByTag(GameScene::kKoCoverTag)->isVisible()) koShown = counted;
            if (koPlayed < 0 && played("Music/KO.mp3") > 0) koPlayed = counted;
        }
    }
    ASSERT_GE(shown.size(), crossings) << "the automatic player should pass the duel walls";
    // The list can hold one reading more than the case names, so only its first entries are
    // compared.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + static_cast<long>(crossings)), c.shown);
    EXPECT_EQ(koShown, c.knockOutAt);
    EXPECT_EQ(koPlayed, c.knockOutAt);
    // The knock-out is played once, although the crossings after it are also beyond the record.
    EXPECT_EQ(played("Music/KO.mp3"), 1);
    EXPECT_EQ(scene->getEnemyShown(), c.enemyScore);
    EXPECT_EQ(game::UserDefault::getIntCfgByKey(game::SettingsKeys::USERDATA_BIAONUM, 0), 0) << "no coins";

    // A new round shows 0 again.
    scene->resetInfo();
    EXPECT_EQ(scene->getEnemyShown(), 0);
    EXPECT_EQ(text(enemy->getChildByTag(GameScene::kScoreLabelTag)), "0");
}

// The panel shows the smaller of crossing and record. With a record of 5, crossing 4 shows 4 and
// crossing 7 shows 5, and the knock-out comes at 6. A record of 0 is the edge case: the number
// never moves and the first crossing already wins.
INSTANTIATE_TEST_SUITE_P(Records, DuelScoreTest,
                         ::testing::Values(DuelScoreCase{5, {"1", "2", "3", "4", "5", "5", "5"}, 6},
                                           DuelScoreCase{0, {"0", "0", "0"}, 1}));

// ---- the versus lookup and the revenge record ----

// A loopback port that nothing listens on: a request to it fails at once.
int deadPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays zero from the initialiser, which asks the system to pick a free one at bind.
    // getsockname then reads which one it was, and closing the socket leaves nobody behind it.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // The port is kept in network byte order. On a little-endian machine 8080, hex 1F90, would
    // read as 36895 without this conversion.
    return ntohs(address.sin_port);
}

engine::HttpResponse opponentReply() {
    // Handed straight to the scene's completion handler, so tests with this reply need no network.
    // The score of 12 and the tollgate of 4 are looked for again in the application state.
    return {true, 200, R"({"id":"dev-9","name":"Rival","hero":30,"level":7,"score":12,"tollgate":4})", ""};
}

// Lookups meet a port that refuses them unless a test calls holdLookups, so failure is the default
// and a test that wants a reply has to ask for it.
class VersusLookupTest : public GameSceneTest {
protected:
    void SetUp() override {
        // Names measure as they are drawn.
        previousText_ = engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
        GameSceneTest::SetUp();
        const std::string server = "http://127.0.0.1:" + std::to_string(deadPort());
        game::OnlineConfig::set(server, server);
        recorder = new screentest::NotificationRecorder();
        // The recorder knows only of the names listed here. A check that some other notice was not
        // posted would pass without proving anything, so a new name has to be added to this list
        // first.
        recorder->listen(
            {"tag_pvp_play", "tag_pvp_initsuccess", "tag_pvp_initfail", "tag_revenge_initsuccess"});
    }
    void TearDown() override {
        // The recorder is a reference-counted object made with new, so it is released and not
        // deleted, and it stops listening before the scene is taken down.
        recorder->release();
        GameSceneTest::TearDown();
        engine::TextRasterizer::setInstance(std::move(previousText_));
    }
    game::MainLayer* menu() const {
        // Gives null both when the menu is gone and when the child with that tag is of another
        // type, so tests use it to check that the menu is there.
        return dynamic_cast<game::MainLayer*>(scene->getChildByTag(GameScene::kMainLayerTag));
    }
    // Taps the middle of the menu item. The point is taken in the item's own space and then
    // converted, so an item of 200 by 80 is hit at its local (100, 40) wherever the menu stands.
    // The menu must be on screen, as it is not checked for null.
    void press(int tag) {
        engine::Node* item = menu()->getChildByTag(game::MainLayer::kMenuTag)->getChildByTag(tag);
        const engine::Size size = item->getContentSize();
        tapAt(item->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    // Frames until the lookup has ended: a dead port refuses at once, but the client's first transfer
    // of the process also sets the transfer library up, so the bound is in seconds.
    void waitForLookup() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (app->bInInitInfo && std::chrono::steady_clock::now() < end) {
            frames(1);
            // Frames here pass as fast as the machine can step them. The short sleep leaves real
            // time for the network transfer.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion inside a helper leaves only the helper, so the test itself carries on
        // after a failure here.
        ASSERT_FALSE(app->bInInitInfo);
    }
    bool posted(const std::string& name) const {
        return std::find(recorder->posted.begin(), recorder->posted.end(), name) != recorder->posted.end();
    }
    bool waiting() const { return scene->getChildByTag(game::WaitIndicator::kBackTag) != nullptr; }
    // The game points at server, which holds each lookup until release is set (10 s at most), then gives
    // it reply.
    static void holdLookups(testsupport::LoopbackServer& server, std::atomic<bool>& release,
                            const testsupport::LoopbackServer::Reply& reply) {
        // The reply is captured by value because callers pass a temporary that is gone when this
        // call returns. The flag is captured by reference, since the test sets it later.
        server.setRoute([&release, reply](const testsupport::LoopbackServer::Request& request)
                            -> std::optional<testsupport::LoopbackServer::Reply> {
            // A match at position 0 is a prefix test, so the query that follows the path does not
            // matter. Other requests get no answer from this route.
            if (request.path.rfind("/quillnest/getpkinfo.php", 0) != 0) return std::nullopt;
            // The limit matters when a test stops at a failed assertion and never sets the flag:
            // the request is then answered all the same and the server does not wait for ever.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!release && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return reply;
        });
        game::OnlineConfig::set(server.url(""), server.url(""));
    }
    // Brings up a duel's result screen the short way. It ends the round by a direct call instead
    // of playing it, then steps 121 frames to pass the two-second delay.
    void endDuelRound() {
        app->bInPVP = true;
        scene->removeChildByTag(GameScene::kMainLayerTag);
        startNormalRound();
        waitForRound();
        scene->gameover();
        frames(121);
        ASSERT_NE(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    }

    screentest::NotificationRecorder* recorder = nullptr;

private:
    std::unique_ptr<engine::TextRasterizer> previousText_;
};

TEST_F(VersusLookupTest, TheVersusButtonWaitsForTheLookupAndAFailureLeavesTheMenuUsable) {
    // A refused connection may fail within the very frame that sent it, so the lookup is held here until
    // the waiting state has been seen, then fails with a status 500.
    testsupport::LoopbackServer server;
    std::atomic<bool> release{false};
    holdLookups(server, release, {"500 Oops", "{}"});
    // With the tutorial still due, the versus button would lead there first and no lookup would be
    // sent.
    game::UserDefault::saveBoolCf(game::SettingsKeys::TAG_NEED_HELP, false);
    // This level is looked for in the request's address below as "&level=6".
    game::UserDefault::saveIntCf(game::SettingsKeys::KEY_HERO_LV, 6);
    frames(10);
    press(game::MainLayer::kVersusTag);
    // Gives the button's reaction up to a second of frames, but stops at once when the lookup has
    // begun.
    for (int i = 0; i < 60 && !app->bInInitInfo; ++i)
        frames(1);
    ASSERT_TRUE(app->bInInitInfo);
    EXPECT_TRUE(menu()->isStarting());
    // The port differs from run to run, so the logged address is matched in pieces: how it begins,
    // the path and the level.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("=========> url http://127.0.0.1:", 0) == 0 &&
               l.find("/quillnest/getpkinfo.php?") != l.npos && l.find("&level=6") != l.npos;
    }));
    // The indicator: backdrop at the centre, the circle 40 higher and turning, "loading" under it.
    engine::Node* back = scene->getChildByTag(game::WaitIndicator::kBackTag);
    engine::Node* circle = scene->getChildByTag(game::WaitIndicator::kCircleTag);
    engine::Node* label = scene->getChildByTag(game::WaitIndicator::kTextTag);
    ASSERT_TRUE(back && circle && label);
    for (engine::Node* part : {back, circle, label})
        EXPECT_EQ(part->getZOrder(), 1000);
    EXPECT_FLOAT_EQ(back->getPositionY(), 960.0f);
    EXPECT_FLOAT_EQ(circle->getPositionY(), 1000.0f);
    EXPECT_EQ(text(label), game::ScreenParts::text("loading"));
    // The label hangs 20 under the circle by its own full height. With a circle 100 high and a
    // label 30 high that is 1000 - 50 - 30 - 20 = 900.
    EXPECT_FLOAT_EQ(label->getPositionY(),
                    1000.0f - circle->getContentSize().height / 2 - label->getContentSize().height - 20.0f);
    // While the lookup runs the back key is logged and swallowed; the same key after the failure
    // must ask to quit again.
    scene->keyBackClicked();
    EXPECT_TRUE(logged("----==== inInitInfo"));

    release = true;
    waitForLookup();
    EXPECT_TRUE(logged("=========>response fail"));
    EXPECT_EQ(hostCount("doReactiveToast " + game::ScreenParts::text("pklianwan")), 1);
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(posted("tag_pvp_initfail"));
    EXPECT_FALSE(posted("tag_pvp_play"));
    EXPECT_FALSE(app->bInPVP);
    ASSERT_NE(menu(), nullptr);
    // A failed lookup must take back the menu's starting state, or its buttons would stay dead.
    EXPECT_FALSE(menu()->isStarting());
    EXPECT_TRUE(menu()->isClickArmed());
    // The back key asks to quit again; play starts a round.
    scene->keyBackClicked();
    EXPECT_EQ(hostCount("toQuitGame"), 1);
    press(game::MainLayer::kPlayTag);
    frames(60);
    EXPECT_TRUE(scene->isRoundRunning());
}

TEST_F(VersusLookupTest, AnOpponentFoundFromTheMenuIsShownOnTheIntro) {
    // Both flags are set on purpose, so that the reply has something to clear: a found opponent
    // means a plain duel and no longer a search or a revenge.
    app->bInRevenge = true;
    app->bInVS = true;
    app->bInInitInfo = true;
    game::WaitIndicator::show(scene);
    scene->onHttpRequestCompleted(opponentReply());
    EXPECT_FALSE(waiting());
    EXPECT_EQ(app->strEnemyName, "Rival");
    EXPECT_EQ(app->strEnemyDeviceID, "dev-9");
    EXPECT_EQ(app->iEnemyScore, 12);
    EXPECT_EQ(app->iEnemyTollgate, 4);
    EXPECT_TRUE(app->bInPVP);
    EXPECT_FALSE(app->bInVS);
    EXPECT_FALSE(app->bInRevenge);
    EXPECT_FALSE(posted("tag_pvp_play"))
        << "the scene goes on to the intro itself, not by a notice to itself";
    EXPECT_FALSE(posted("tag_pvp_initsuccess"));
    EXPECT_FALSE(app->bInInitInfo);
    EXPECT_EQ(menu(), nullptr);
    ASSERT_NE(scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
    // The name written into the panel stands inside it, though the panel was built before any name.
    engine::Node* panel = scene->getChildByTag(GameScene::kEnemyPanelTag);
    engine::Node* name = panel->getChildByTag(GameScene::kNameLabelTag);
    EXPECT_EQ(text(name), "Rival");
    EXPECT_GT(name->getContentSize().height, 0.0f);
    // The label's position is its centre, so half its height is added to get its top edge, which
    // may not rise above the panel.
    EXPECT_LE(name->getPositionY() + name->getContentSize().height / 2, panel->getContentSize().height);
}

TEST_F(VersusLookupTest, AnOpponentFoundUnderTheResultScreenComesThroughItsReplay) {
    endDuelRound();
    app->bInInitInfo = true;
    game::WaitIndicator::show(scene);
    scene->onHttpRequestCompleted(opponentReply());
    // With the result screen up the scene announces the opponent by this notice, and the result
    // screen's replay leads to the intro. From the menu it goes there directly, without a notice.
    EXPECT_TRUE(posted("tag_pvp_initsuccess"));
    EXPECT_FALSE(posted("tag_pvp_play"));
    EXPECT_FALSE(app->bInInitInfo);
    EXPECT_FALSE(waiting());
    EXPECT_EQ(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    EXPECT_NE(scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
}

// Replay on a duel's result screen starts a lookup; home while it waits gives it up. Its reply, late,
// must not turn the normal round played next into a duel, nor leave the indicator over it.
TEST_F(VersusLookupTest, ALookupGivenUpByGoingHomeLeavesTheNextRoundAlone) {
    testsupport::LoopbackServer server;
    std::atomic<bool> release{false};
    holdLookups(server, release,
                {"200 OK", R"({"id":"dev-9","name":"Late","hero":3,"level":7,"score":12,"tollgate":4})"});
    endDuelRound();
    // What the result screen's replay does in a duel.
    app->bInInitInfo = true;
    post("tag_pvp_initinfo");
    ASSERT_TRUE(waiting());
    // Going home must clear the indicator and the lookup flag at once, although the server is
    // still holding the request.
    post("game_home");
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(app->bInInitInfo);
    frames(30);
    ASSERT_NE(menu(), nullptr);
    press(game::MainLayer::kPlayTag);
    frames(60);
    ASSERT_TRUE(scene->isRoundRunning());
    EXPECT_FALSE(app->bInPVP);

    // The reply is let go only when the next round is running, the moment at which it could do
    // harm.
    release = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the transfer to finish, not merely for the flag, because that was already cleared
    // by going home. The log line checked below proves that the reply really arrived and was
    // dropped.
    while (engine::HttpClient::getInstance().outstandingCount() > 0 &&
           std::chrono::steady_clock::now() < end) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    frames(30);
    EXPECT_TRUE(logged("=========> late lookup reply dropped"));
    EXPECT_FALSE(app->bInPVP);
    EXPECT_FALSE(posted("tag_pvp_play"));
    EXPECT_EQ(scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
    EXPECT_FALSE(waiting());
    EXPECT_NE(app->strEnemyName, "Late");
    EXPECT_TRUE(scene->isRoundRunning());
}

TEST_F(VersusLookupTest, AFailedLookupUnderTheResultScreenLeavesItThere) {
    endDuelRound();
    const int enemyScore = app->iEnemyScore;
    app->bInInitInfo = true;
    // Calls the notice's handler directly; the port refuses the connection, so the lookup fails.
    scene->initPkInfo(nullptr);
    EXPECT_TRUE(waiting());
    waitForLookup();
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(posted("tag_pvp_initfail"));
    EXPECT_NE(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    EXPECT_EQ(menu(), nullptr);
    // A failure from the menu clears the duel flag, but here it has to stay, because the result
    // screen beneath still belongs to a duel.
    EXPECT_TRUE(app->bInPVP);
    EXPECT_EQ(app->iEnemyScore, enemyScore);
}

TEST_F(VersusLookupTest, LeavingTheResultScreenDuringItsEntranceLeavesAMenuWhoseBackKeyWorks) {
    endDuelRound();
    ASSERT_TRUE(app->bInOpenAnim) << "the duel's panels are still sliding in";
    scene->keyBackClicked();
    frames(60);
    ASSERT_NE(menu(), nullptr);
    // Leaving must clear this flag, since no animation is left to do it. If it stayed set, the
    // back key would be swallowed as during an entrance and never reach the quit request.
    EXPECT_FALSE(app->bInOpenAnim);
    scene->keyBackClicked();
    EXPECT_EQ(hostCount("toQuitGame"), 1);
}

TEST_F(VersusLookupTest, AFailedLookupAfterTheForcedTutorialBringsTheMenuBack) {
    frames(10);
    press(game::MainLayer::kVersusTag);
    frames(40);
    ASSERT_TRUE(app->bInHelp) << "the first start forces the tutorial";
    // The value 2 notes that the tutorial was entered from the versus button, so that its end goes
    // on to the lookup and not into a normal round.
    EXPECT_EQ(app->iHelpFrom, 2);
    post("msg_exit_help");
    ASSERT_TRUE(app->bInInitInfo) << "the tutorial hands over to the lookup";
    EXPECT_TRUE(waiting());
    waitForLookup();
    EXPECT_TRUE(posted("tag_pvp_initfail"));
    // The menu was removed for the tutorial, so after the failure it has to be built anew;
    // otherwise the player would be left with an empty scene.
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(app->bInMain);
    EXPECT_FALSE(menu()->isStarting());
    EXPECT_FALSE(game::UserDefault::getBoolCfgByKey(game::SettingsKeys::TAG_NEED_HELP, true));
    press(game::MainLayer::kPlayTag);
    frames(60);
    EXPECT_TRUE(scene->isRoundRunning()) << "the menu works: play starts a round";
}

TEST_F(VersusLookupTest, ARevengeRecordFillsTheOpponentAndFromTheMenuLeadsToTheIntro) {
    // Eight fields parted by slashes: the second becomes the device id, the third the name, the
    // fourth the level and the last iIncrementId.
    app->strEnemyInfos.set("x/a1b2/player9/7/3/12/15/99");
    post("tag_revenge_initinfo");
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(logged("====== lv 7   gate 5 strEnemyDeviceID==a1b2"));
    EXPECT_TRUE(posted("tag_revenge_initsuccess"));
    EXPECT_EQ(app->strEnemyName, "player9");
    EXPECT_EQ(app->iIncrementId, 99);
    EXPECT_TRUE(app->bInRevenge);
    EXPECT_TRUE(app->bInOpenAnim) << "the menu leaves";
    EXPECT_FALSE(posted("tag_pvp_play"));
    // The menu's leaving animation has to end before the intro is asked for. The notice is absent
    // right after the record is read and present within 25 frames.
    frames(25);
    EXPECT_TRUE(posted("tag_pvp_play"));
    EXPECT_EQ(menu(), nullptr);
    ASSERT_NE(scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
}

TEST_F(VersusLookupTest, ARecordOfSixFieldsLeavesThePlayerOnTheMenu) {
    // The leading id is left out here, so the record is too short. It must be refused as a whole,
    // and the name set below shows that no part of it was taken over.
    app->strEnemyInfos.set("player9/7/3/4/15/99");
    app->strEnemyName = "before";
    post("tag_revenge_initinfo");
    EXPECT_FALSE(posted("tag_revenge_initsuccess"));
    EXPECT_EQ(hostCount("doReactive 2001"), 1);
    // The record could not be read: the network is not to blame.
    EXPECT_EQ(hostCount("doReactiveToast " + game::ScreenParts::text("revenge_unreadable")), 1);
    EXPECT_EQ(hostCount("doReactiveToast " + game::ScreenParts::text("pklianwan")), 0);
    EXPECT_FALSE(waiting());
    EXPECT_EQ(app->strEnemyName, "before");
    frames(30);
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(menu()->isStarting());
    EXPECT_FALSE(app->bInOpenAnim);
}

TEST_F(VersusLookupTest, ARevengeRecordUnderTheResultScreenComesThroughItsReplay) {
    endDuelRound();
    // Turns the finished duel into a revenge, so that the record is handled while the result
    // screen is up.
    app->bInPVP = false;
    app->bInRevenge = true;
    app->strEnemyInfos.set("a1b2/player9/7/3/4/15/99");
    post("tag_revenge_initinfo");
    EXPECT_TRUE(posted("tag_revenge_initsuccess"));
    EXPECT_EQ(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    ASSERT_NE(scene->getChildByTag(GameScene::kBeforePvpTag), nullptr);
    EXPECT_TRUE(app->bInGame);
    EXPECT_EQ(game::Hero::getInstance()->getCount(), 0);
}

// ---- the back key ----

class BackKeyTest;

// The state is set up by name (prepare); line is what is logged after "----==== back", if anything.
struct BackCase {
    // Also used as the suffix of the test's name, so it has to be unique and may hold only letters
    // and digits; prepare compares it to choose the state.
    const char* name;
    // Null means that the second log line is not checked for this case, not that nothing may be
    // logged.
    const char* line;
    std::function<void(BackKeyTest&)> check;
};

// The null test is needed because a null char pointer cannot be added to a string.
void PrintTo(const BackCase& c, std::ostream* out) {
    *out << c.name << (c.line ? std::string(", logs \"") + c.line + "\"" : std::string());
}

// The small public functions let the free functions below, prepare and the checks in the table,
// reach the fixture's state.
class BackKeyTest : public GameSceneTest, public ::testing::WithParamInterface<BackCase> {
public:
    game::GameApplication& state() { return *app; }
    game::GameScene& gameScene() { return *scene; }
    bool wasLogged(const std::string& l) const { return logged(l); }
    int hostCalls(const std::string& c) const { return hostCount(c); }
    // A bare node with the right tag stands in for a real layer, which is enough where the back
    // key finds layers by tag. Without a parent given, it goes on the scene itself.
    void addChild(int tag, engine::Node* parent = nullptr) {
        (parent ? parent : scene)->addChild(engine::Node::create(), 1000, tag);
    }
    void endRound() {
        startNormalRound();
        waitForRound();
        ASSERT_TRUE(playUntilDeath());
        frames(121);
    }
};

void noHome(BackKeyTest& t) {
    // Looks at the log rather than the menu, because in many of these states the menu is on screen
    // from the start.
    EXPECT_FALSE(t.wasLogged("============ callhome start"));
}
void wentHome(BackKeyTest& t) {
    EXPECT_TRUE(t.wasLogged("============ callhome start"));
    EXPECT_TRUE(t.state().bInMain);
    EXPECT_NE(t.gameScene().getChildByTag(GameScene::kMainLayerTag), nullptr);
}

// In each row the check tells what the key press may have changed. Rows whose key press must be
// swallowed use noHome.
const BackCase kBackCases[] = {
    {"Matched", nullptr, noHome},
    {"OpenAnim", "----==== inOpenAnim", noHome},
    {"InitInfo", "----==== inInitInfo", noHome},
    {"Crossing", "----====crossing", noHome},
    {"Die", "----====die", noHome},
    {"HeroMoveX", "----====heromovex", noHome},
    {"InTouch", "----====intouch", noHome},
    {"BeforePk", "----====inbeforepk",
     [](BackKeyTest& t) {
         wentHome(t);
         EXPECT_EQ(t.gameScene().getChildByTag(GameScene::kBeforePvpTag), nullptr);
     }},
    {"Info", "----====inInfo", noHome},
    {"About", nullptr, noHome},
    {"ForcedHelp", "----====inHelp",
     [](BackKeyTest& t) {
         // A forced tutorial logs the same line as a chosen one but stays open; the difference is
         // the stored flag that prepare writes.
         EXPECT_TRUE(t.state().bInHelp);
         noHome(t);
     }},
    {"ChosenHelp", "----====inHelp",
     [](BackKeyTest& t) {
         // A tutorial the player chose can be left, and the back key then brings the menu back.
         EXPECT_FALSE(t.state().bInHelp);
         EXPECT_EQ(t.state().iRoundEnd, 2);
         EXPECT_NE(t.gameScene().getChildByTag(GameScene::kMainLayerTag), nullptr);
     }},
    {"MainQuits", "----====inMain", [](BackKeyTest& t) { EXPECT_EQ(t.hostCalls("toQuitGame"), 1); }},
    {"MainClosesTasks", "----====inMain",
     [](BackKeyTest& t) {
         // The first press closes the open list and must not also ask to quit.
         EXPECT_EQ(t.gameScene().getChildByTag(game::MainLayer::kTasksTag), nullptr);
         EXPECT_EQ(t.hostCalls("toQuitGame"), 0);
     }},
    {"MainClosesRadar", "----====inMain",
     [](BackKeyTest& t) {
         EXPECT_EQ(t.gameScene()
                       .getChildByTag(GameScene::kMainLayerTag)
                       ->getChildByTag(game::MainLayer::kRaceRadarTag),
                   nullptr);
         EXPECT_EQ(t.hostCalls("toQuitGame"), 0);
     }},
    {"NotInMain", nullptr, [](BackKeyTest& t) { EXPECT_EQ(t.hostCalls("toQuitGame"), 0); }},
    {"InGame", "----====inGame==0", wentHome},
    {"ResultGoesHome", nullptr, wentHome},
    {"ResultClosesPrompt", nullptr,
     [](BackKeyTest& t) {
         // The prompt lies over the result screen, so one press closes the prompt and leaves the
         // result where it is.
         noHome(t);
         engine::Node* result = t.gameScene().getChildByTag(GameScene::kResultLayerTag);
         ASSERT_NE(result, nullptr);
         EXPECT_EQ(result->getChildByTag(game::EvaluateLayer::kPromptTag), nullptr);
     }},
};

void prepare(BackKeyTest& t, const std::string& name) {
    game::GameApplication& s = t.state();
    // Both flags start as false, so that a case is decided by what its own name sets. "NotInMain"
    // matches none of the conditions below and is tested in just this state.
    s.bInMain = false;
    s.bInGame = false;
    // The tutorial counts as forced while this flag is true; "ChosenHelp" is the one case that
    // clears it.
    game::UserDefault::saveBoolCf(game::SettingsKeys::TAG_NEED_HELP, name != "ChosenHelp");
    if (name == "Matched") s.bVSMatched = true;
    if (name == "OpenAnim") s.bInOpenAnim = true;
    if (name == "InitInfo") s.bInInitInfo = true;
    if (name == "Crossing") s.bCrossing = true;
    if (name == "Die") s.bDie = true;
    if (name == "HeroMoveX") s.bHeroMoveX = true;
    if (name == "InTouch") s.bInTouch = true;
    if (name == "BeforePk") {
        s.bInBeforePK = true;
        t.addChild(GameScene::kBeforePvpTag);
    }
    if (name == "Info") s.bInInfo = true;
    if (name == "About") s.bInAbout = true;
    if (name == "ForcedHelp" || name == "ChosenHelp") {
        s.bInHelp = true;
        s.iHelpFrom = 3;
        t.post("notifa_game_play");
    }
    // A prefix test, so it covers "MainQuits", "MainClosesTasks" and "MainClosesRadar" but not
    // "NotInMain", where the word stands later.
    if (name.rfind("Main", 0) == 0) s.bInMain = true;
    if (name == "MainClosesTasks") t.addChild(game::MainLayer::kTasksTag);
    if (name == "MainClosesRadar")
        t.addChild(game::MainLayer::kRaceRadarTag, t.gameScene().getChildByTag(GameScene::kMainLayerTag));
    if (name == "InGame") {
        t.startNormalRound();
        s.bInGame = true;
        t.frames(40);
        // After 40 frames the round may be in the middle of a touch or a crossing. Those have
        // rules of their own that would answer the key first.
        s.bInTouch = s.bCrossing = false;
    }
    if (name.rfind("Result", 0) == 0) {
        t.endRound();
        // The round ended by a death, and that flag would make the key stop at the rule for dying
        // before the result screen is considered.
        s.bDie = false;
        if (name == "ResultClosesPrompt")
            t.addChild(game::EvaluateLayer::kPromptTag,
                       t.gameScene().getChildByTag(GameScene::kResultLayerTag));
    }
}

TEST_P(BackKeyTest, FirstMatchingRuleDecides) {
    const BackCase& c = GetParam();
    prepare(*this, c.name);
    // Cleared after the preparation, whose own steps also log and call the host, so that the first
    // entry is the one written by the key press.
    log.clear();
    host.calls.clear();
    scene->keyBackClicked();
    frames(1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "----==== back");
    if (c.line) {
        // Stops here when there is no second line, as reading past the end of the log would be
        // undefined.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1], c.line);
    }
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(States, BackKeyTest, ::testing::ValuesIn(kBackCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the challenge check at the round's end ----

class GameSceneTaskTest : public GameSceneTest {
protected:
    // A round without taps, one round short of "Play 5 rounds" (task 2); true once it has ended.
    bool playTaskRound(bool banners) {
        game::UserDefault::saveBoolCf(game::SettingsKeys::KEY_SHOW_TASKTIPS, banners);
        app->iTaskIndex = 2;
        game::TaskTable::loadTask(*app);
        // Set after the task is loaded, so that the load cannot overwrite it. With four rounds
        // done, this one makes the fifth and completes the task.
        app->iTaskCurCount = 4;
        startNormalRound();
        waitForRound();
        // At most 3600 frames, a minute of play. Without taps the hero falls when the spring wears
        // out, well within that.
        for (int n = 0; n < 60 * 60 && scene->isRoundRunning(); ++n)
            frames(1);
        return !scene->isRoundRunning();
    }
    std::vector<game::TasksTipsLayer*> banners() const {
        std::vector<game::TasksTipsLayer*> out;
        // Searches only the scene's direct children and tells banners by their type, so both kinds
        // are found.
        for (engine::Node* child : scene->getChildren())
            if (auto* banner = dynamic_cast<game::TasksTipsLayer*>(child)) out.push_back(banner);
        return out;
    }
    engine::Node* result() const { return scene->getChildByTag(GameScene::kResultLayerTag); }
};

TEST_F(GameSceneTaskTest, ACompletedTaskWithBannersShowsBothAndTheResultAfterFourSeconds) {
    ASSERT_TRUE(playTaskRound(true));
    EXPECT_TRUE(logged("=========== check tasks  4  need 5"));
    EXPECT_EQ(app->iTaskIndex, 3);
    ASSERT_EQ(banners().size(), 1u);
    EXPECT_NE(banners()[0]->getChildByTag(game::TasksTipsLayer::kDoneBannerTag), nullptr);
    EXPECT_EQ(banners()[0]->getZOrder(), 1000);

    // The completion banner lasts 1.4 s, 84 frames, and the new one follows at 120. Frame 115 lies
    // in the gap between them, and ten more frames pass 120.
    frames(115);
    EXPECT_TRUE(banners().empty()) << "the completion banner is gone after 1.4 s";
    frames(10);
    ASSERT_EQ(banners().size(), 1u) << "the new-task banner follows 2 s after the completion";
    EXPECT_NE(banners()[0]->getChildByTag(game::TasksTipsLayer::kNewBannerTag), nullptr);
    // Brings the total to 239 frames, one short of the four seconds, and the two frames below pass
    // it. The delay is twice the usual one to make room for both banners.
    frames(239 - 125);
    EXPECT_EQ(result(), nullptr);
    frames(2);
    EXPECT_NE(result(), nullptr);
}

TEST_F(GameSceneTaskTest, ACompletedTaskWithBannersOffIsReplacedSilentlyAndTheResultComesAfterTwoSeconds) {
    ASSERT_TRUE(playTaskRound(false));
    EXPECT_EQ(app->iTaskIndex, 3);
    for (int frame = 0; frame < 119; ++frame) {
        // Looked at before each frame, so that a banner shown for just a moment would also be
        // caught.
        EXPECT_TRUE(banners().empty());
        frames(1);
    }
    EXPECT_EQ(result(), nullptr);
    frames(2);
    EXPECT_NE(result(), nullptr);
    EXPECT_TRUE(banners().empty());
}

TEST_F(GameSceneTaskTest, CrossingsAndCoinsCountForTheirTasks) {
    for (int kind : {game::TaskChain::kPoints, game::TaskChain::kCoins}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // The task is set by hand instead of from the table, so that both kinds run with the same
        // unreachable total.
        app->iTaskType = kind;
        app->iTaskTotal = 100000; // never reached: the count stays as the round left it
        app->iTaskCurCount = 0;
        const int coinsBefore = stored(game::SettingsKeys::USERDATA_BIAONUM);
        startNormalRound();
        waitForRound();
        ASSERT_TRUE(playUntilDeath());
        const int score = game::Hero::getInstance()->getCount();
        const int coins = stored(game::SettingsKeys::USERDATA_BIAONUM) - coinsBefore;
        ASSERT_GT(score, 0);
        // A points task counts crossings and a coins task counts the coins gained in this round,
        // so only the difference from before is compared.
        EXPECT_EQ(app->iTaskCurCount, kind == game::TaskChain::kPoints ? score : coins);
        // The progress must also be saved, not just held in memory.
        EXPECT_EQ(stored(game::SettingsKeys::USER_KEY_TASK_CUR_COUNT), app->iTaskCurCount);
        frames(125); // the result screen, then home for the next round
        post("game_home");
        frames(2);
    }
}

} // namespace
} // namespace scenetest
