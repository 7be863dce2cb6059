/*
 * Drives the screen shown before a duel or a world race inside a running game scene, checking its
 * layout and the app flags it changes. Posting tag_pvp_play from the menu, or tag_pvp_replay from
 * the result screen, brings the intro up. It slides in, sets bInBeforePK once at rest, then waits
 * for the start button or, in a race, runs a countdown. Both ways end in one notifa_game_play post
 * and a running round. Player and opponent data come from UserDefault and app, so the tests set
 * them before they post. Time advances in frames of a sixtieth of a second.
 */
#include "game/online/BeforePVPLayer.h"

#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/TextRasterizer.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Menu.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/play/GameBgLayer.h"
#include "game/play/Spring.h"
#include "tests/game/play/GameSceneFixture.h"

#include <algorithm>
#include <cmath>

namespace scenetest {
namespace {

using game::BeforePVPLayer;
using game::GameScene;

// Sets up a duel with a known player and opponent, and records round starts so that tests can
// count them.
class BeforePVPLayerTest : public GameSceneTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines below write to the app it provides.
        GameSceneTest::SetUp();
        game::UserDefault::saveBoolCf(game::SettingsKeys::TAG_NEED_HELP, false);
        game::UserDefault::saveIntCf(game::SettingsKeys::KEY_HERO_LV, 4);
        game::UserDefault::saveDataByKeyValue(game::SettingsKeys::KEY_NAME, "Larken");
        app->bInPVP = true;
        app->strEnemyName = "rival";
        app->iEnemyLevel = 7;
        app->iEnemyScore = 3;
        // 30 is above the 28 at which hero numbers wrap, so the opponent is drawn as hero 2.
        app->iEnemyHeroId = 30;
        app->iEnemyTollgate = 1;
        recorder = new screentest::NotificationRecorder();
        recorder->listen({"notifa_game_play"});
    }
    void TearDown() override {
        // The recorder is released before the base tears down the game it listened to.
        recorder->release();
        GameSceneTest::TearDown();
    }

    // Null when the scene has no intro, which the tests use to see that it has been taken away.
    // The helpers built on it need it present.
    BeforePVPLayer* intro() const {
        return dynamic_cast<BeforePVPLayer*>(scene->getChildByTag(GameScene::kBeforePvpTag));
    }
    engine::Node* startButton() const {
        return intro()->getChildByTag(BeforePVPLayer::kMenuTag)->getChildByTag(BeforePVPLayer::kStartTag);
    }
    // Maps the node's anchor point to world space, so the result includes the offset of a parent
    // that is still sliding.
    engine::Point world(const engine::Node* node) const { return node->convertToWorldSpaceAR({0, 0}); }

    screentest::NotificationRecorder* recorder = nullptr;
};

TEST_F(BeforePVPLayerTest, FromTheMenuTheIntroSlidesInWithBothCardsAndWaitsForTheStartButton) {
    post("tag_pvp_play");
    ASSERT_NE(intro(), nullptr);
    EXPECT_EQ(intro()->getZOrder(), GameScene::kScreenZ);
    EXPECT_EQ(scene->getChildByTag(GameScene::kMainLayerTag), nullptr);
    EXPECT_TRUE(app->bInGame);
    EXPECT_FALSE(app->bInOpenAnim);
    EXPECT_TRUE(app->bHeroMoveX);
    engine::Node* enemyPanel = scene->getChildByTag(GameScene::kEnemyPanelTag);
    EXPECT_EQ(text(enemyPanel->getChildByTag(GameScene::kNameLabelTag)), "rival");
    // The slide-in ends somewhere between frame 6 and frame 13. The hero's own move takes longer
    // and is over by frame 19, so the two flags are checked at different moments.
    frames(6);
    EXPECT_FALSE(app->bInBeforePK) << "still sliding in";
    frames(7);
    EXPECT_TRUE(app->bInBeforePK);
    frames(6);
    EXPECT_FALSE(app->bHeroMoveX);
    // The player's hero and spring have slid to the start column.
    EXPECT_FLOAT_EQ(game::Hero::getInstance()->getPositionX(), 270.0f);
    EXPECT_FLOAT_EQ(scene->getBgLayer()->getCurSpring()->getPositionX(), 270.0f);

    auto* mine = intro()->getChildByTag(BeforePVPLayer::kPlayerCardTag);
    auto* enemy = intro()->getChildByTag(BeforePVPLayer::kEnemyCardTag);
    const float cardH = mine->getContentSize().height;
    // The heights expected below are multiples of cardH, and a zero height would let them match
    // without testing the layout.
    ASSERT_GT(cardH, 0.0f);
    EXPECT_FLOAT_EQ(mine->getPositionX(), 270.0f);
    EXPECT_FLOAT_EQ(enemy->getPositionX(), 810.0f);
    // With a card 200 high this gives 1920 - 360 = 1560, and the emblem below sits at 1920 - 300 =
    // 1620.
    EXPECT_FLOAT_EQ(mine->getPositionY(), 1920.0f - 1.8f * cardH);
    EXPECT_FLOAT_EQ(enemy->getPositionY(), mine->getPositionY());
    auto* versus = intro()->getChildByTag(BeforePVPLayer::kVersusTag);
    EXPECT_FLOAT_EQ(versus->getPositionX(), 540.0f);
    EXPECT_FLOAT_EQ(versus->getPositionY(), 1920.0f - 1.5f * cardH);
    EXPECT_EQ(versus->getZOrder(), 1);
    EXPECT_FLOAT_EQ(world(startButton()).x, 540.0f);
    EXPECT_FLOAT_EQ(world(startButton()).y, 960.0f + 96.0f);

    // Both cards share one layout and differ in their texts, the name's colour and the level's
    // horizontal place, which is half the width on the player's card and 0.6 on the opponent's.
    const struct {
        engine::Node* card;
        const char* level;
        float levelX;
        const char* name;
        engine::Color3B colour;
    } cards[] = {{mine, "4", 0.5f, "Larken", {247, 90, 53}}, {enemy, "7", 0.6f, "rival", {39, 171, 225}}};
    for (const auto& c : cards) {
        SCOPED_TRACE(c.name);
        const engine::Size box = c.card->getContentSize();
        engine::Node* level = c.card->getChildByTag(BeforePVPLayer::kLevelTag);
        EXPECT_EQ(text(level), c.level);
        EXPECT_FLOAT_EQ(level->getScale(), 0.6f);
        EXPECT_FLOAT_EQ(level->getPositionX(), box.width * c.levelX);
        EXPECT_FLOAT_EQ(level->getPositionY(), box.height * 0.75f);
        // "Lv" ends just left of the number.
        engine::Node* mark = c.card->getChildByTag(BeforePVPLayer::kLevelMarkTag);
        // The offset follows the number's width, so a longer level pushes the mark further left: a
        // width of 40 moves it 14 units.
        EXPECT_FLOAT_EQ(mark->getPositionX(), level->getPositionX() - level->getContentSize().width * 0.35f);
        EXPECT_LT(mark->getPositionX(), level->getPositionX());
        auto* name = dynamic_cast<engine::LabelTTF*>(c.card->getChildByTag(BeforePVPLayer::kNameTag));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), c.name);
        EXPECT_EQ(name->getColor(), c.colour);
        EXPECT_FLOAT_EQ(name->getPositionY(), box.height * 0.3f);
    }

    // The opponent stands mirrored on its spring at the mirrored start column.
    auto* spring = dynamic_cast<engine::Sprite*>(intro()->getChildByTag(BeforePVPLayer::kEnemySpringTag));
    auto* figure = dynamic_cast<engine::Sprite*>(intro()->getChildByTag(BeforePVPLayer::kEnemyHeroTag));
    ASSERT_NE(spring, nullptr);
    ASSERT_NE(figure, nullptr);
    EXPECT_FLOAT_EQ(spring->getPositionX(), 810.0f);
    EXPECT_EQ(spring->getFrameName(), "spring" + std::to_string(app->iThemeIndex) + "_1_1.png");
    EXPECT_TRUE(figure->isFlipX());
    EXPECT_FLOAT_EQ(figure->getScale(), 0.72f);
    EXPECT_FLOAT_EQ(figure->getPositionX(), 810.0f);
    EXPECT_GT(figure->getPositionY(), spring->getPositionY());
    // Only the prefix is compared, because the figure is animated and the frame number depends on
    // the time that has passed.
    EXPECT_EQ(figure->getFrameName().rfind("hero_d_2_", 0), 0u) << figure->getFrameName();
}

// WCAG's relative luminance and contrast ratio.
float luminance(engine::Color3B c) {
    // Undoes the sRGB curve for one channel: near black it is a straight line, above that a power
    // curve. 0 gives 0 and 255 gives 1.
    auto linear = [](std::uint8_t v) {
        const float s = static_cast<float>(v) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
float contrast(engine::Color3B a, engine::Color3B b) {
    const float la = luminance(a);
    const float lb = luminance(b);
    // The brighter colour goes on top, so the argument order doesn't matter. Black and white give
    // 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Twelve wide letters fit each card beside the emblem, and each name's colour stands at 4.5:1 or more
// against every pixel of the art behind it, read from a picture of the screen drawn without the names.
TEST_F(BeforePVPLayerTest, TheLongestNamesFitTheirCardsAndStandOutFromTheArt) {
    // Text has to be really drawn here for its width and pixels to count. The previous rasterizer
    // is kept so that the end of the test can put it back.
    auto rasterizer = engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
    engine::SdlOffscreenRenderer::install();
    game::UserDefault::saveDataByKeyValue(game::SettingsKeys::KEY_NAME, "WWWWWWWWWWWW");
    app->strEnemyName = "MMMMMMMMMMMM";
    post("tag_pvp_play");
    frames(20);
    ASSERT_TRUE(app->bInBeforePK);
    // This box is in the intro's coordinates while the name boxes below are in world coordinates.
    // Comparing them relies on the two spaces coinciding once the slide has ended, hence the check
    // of bInBeforePK above.
    const engine::Rect emblem = intro()->getChildByTag(BeforePVPLayer::kVersusTag)->boundingBox();
    std::vector<engine::Node*> names;
    for (int tag : {BeforePVPLayer::kPlayerCardTag, BeforePVPLayer::kEnemyCardTag}) {
        engine::Node* card = intro()->getChildByTag(tag);
        engine::Node* name = card->getChildByTag(BeforePVPLayer::kNameTag);
        // A name's bounding box is relative to its card, so the card's transform is applied before
        // comparing it with anything outside the card.
        const engine::Rect box = card->nodeToWorldTransform().apply(name->boundingBox());
        const engine::Rect cardBox = card->boundingBox();
        EXPECT_GE(box.getMinX(), cardBox.getMinX()) << tag;
        EXPECT_LE(box.getMaxX(), cardBox.getMaxX()) << tag;
        EXPECT_FALSE(box.intersectsRect(emblem)) << tag;
        // Names may be shrunk to fit, and this bound keeps the shrinking from going too far.
        EXPECT_GT(name->getScale(), 0.6f) << tag << " still readable";
        names.push_back(name);
    }

    // The art behind the names: the same frame with the names hidden.
    for (engine::Node* name : names)
        name->setVisible(false);
    engine::RenderTexture* picture = engine::RenderTexture::create(1080, 1920);
    picture->begin();
    picture->render(scene);
    picture->end();
    const engine::Image art = picture->newImage(false);
    for (engine::Node* name : names) {
        const engine::Color3B colour = name->getColor();
        const engine::Rect box = name->getParent()->nodeToWorldTransform().apply(name->boundingBox());
        // Starts from the highest ratio two colours can have, so the pixels can only lower it.
        float worst = 21.0f;
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y) {
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
                // World y grows upwards while image rows count from the top: in a picture 1920
                // high, y = 0 reads row 1919.
                const engine::Color4B p = art.getPixel(x, art.getHeight() - 1 - y);
                worst = std::min(worst, contrast(colour, {p.r, p.g, p.b}));
            }
        }
        EXPECT_GE(worst, 4.5f) << "name in (" << int(colour.r) << "," << int(colour.g) << "," << int(colour.b)
                               << ")";
    }
    // Both hooks are global and outlive the test, so they are reset for the tests that follow.
    engine::OffscreenRenderer::setFactory(nullptr);
    engine::TextRasterizer::setInstance(std::move(rasterizer));
}

TEST_F(BeforePVPLayerTest, StartPressedTwiceSlidesOutAndStartsOneDuelRound) {
    post("tag_pvp_play");
    frames(20);
    ASSERT_TRUE(app->bInBeforePK);
    const engine::Point at = world(startButton());
    tapAt(at);
    frames(2);
    // The second tap arrives two frames later, while the press effect is still running. The button
    // must already be disarmed, or the slide out and the round start would be triggered twice.
    tapAt(at);
    EXPECT_FALSE(intro()->isStartArmed());
    frames(12); // the press effect, then the slide out
    EXPECT_TRUE(app->bInOpenAnim);
    EXPECT_FALSE(app->bInBeforePK);
    EXPECT_LT(world(startButton()).y, 960.0f + 96.0f) << "sliding out";
    // The round start is posted only after the slide out has finished, so at this point nothing
    // has been recorded.
    EXPECT_TRUE(recorder->posted.empty());
    frames(12);
    EXPECT_EQ(recorder->posted.size(), 1u);
    waitForRound();
    EXPECT_TRUE(scene->isRoundRunning());
    EXPECT_EQ(intro(), nullptr);
    EXPECT_FALSE(app->bInOpenAnim);
    EXPECT_TRUE(scene->getChildByTag(GameScene::kPlayerPanelTag)->isVisible());
    EXPECT_TRUE(scene->getChildByTag(GameScene::kEnemyPanelTag)->isVisible());
    EXPECT_FALSE(scene->getChildByTag(GameScene::kScorePanelTag)->isVisible());
    // Two more seconds give a late second start the chance to show up in the count.
    frames(120);
    EXPECT_EQ(recorder->posted.size(), 1u);
}

// The hero the intro shows for the opponent's hero number.
struct HeroCase {
    int heroId;
    int shown;
};

// GoogleTest finds this overload by its argument type and uses it to print the parameter.
void PrintTo(const HeroCase& c, std::ostream* out) {
    *out << "hero number " << c.heroId << " shows hero " << c.shown;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class EnemyHeroTest : public BeforePVPLayerTest, public ::testing::WithParamInterface<HeroCase> {};

TEST_P(EnemyHeroTest, ShowsTheHeroNumberModulo28AndHeroOneBelowOne) {
    app->iEnemyHeroId = GetParam().heroId;
    post("tag_pvp_play");
    auto* figure = dynamic_cast<engine::Sprite*>(intro()->getChildByTag(BeforePVPLayer::kEnemyHeroTag));
    ASSERT_NE(figure, nullptr);
    // Straight after the post the figure still shows a still picture; the looping animation takes
    // over with the next frame.
    EXPECT_EQ(figure->getFrameName(), "hero_" + std::to_string(GetParam().shown) + "_touch_1.png");
    frames(1);
    const std::string prefix = "hero_d_" + std::to_string(GetParam().shown) + "_";
    // 0.08 s is 4.8 ticks, so stepping by 5 drifts 0.2 ticks per picture. After eight steps that
    // is 1.6 ticks, still inside one picture, so each check sees the expected one and the last
    // sees picture 0 again.
    for (int frame = 0; frame < 8; ++frame) {
        EXPECT_EQ(figure->getFrameName(), prefix + std::to_string(frame) + ".png");
        frames(5); // 0.08 s a frame
    }
    EXPECT_EQ(figure->getFrameName(), prefix + "0.png") << "loops";
}

// 28 leaves remainder 0 and so falls back to hero 1, 30 leaves 2, and 27 is the highest number
// that stays as it is. -3 covers a negative number, which also ends at hero 1.
INSTANTIATE_TEST_SUITE_P(Heroes, EnemyHeroTest,
                         ::testing::Values(HeroCase{0, 1}, HeroCase{28, 1}, HeroCase{30, 2}, HeroCase{27, 27},
                                           HeroCase{-3, 1}));

TEST_F(BeforePVPLayerTest, BackWhileTheIntroWaitsReturnsToTheMenu) {
    post("tag_pvp_play");
    // Two frames are too few for the hero's move to end, so bHeroMoveX is still set when the key
    // is pressed.
    frames(2);
    scene->keyBackClicked();
    EXPECT_TRUE(logged("----====heromovex")) << "the slide to the start column holds the key";
    EXPECT_NE(intro(), nullptr);
    frames(20);
    scene->keyBackClicked();
    EXPECT_TRUE(logged("----====inbeforepk"));
    EXPECT_EQ(intro(), nullptr);
    EXPECT_NE(scene->getChildByTag(GameScene::kMainLayerTag), nullptr);
    EXPECT_TRUE(app->bInMain);
    EXPECT_FALSE(app->bInBeforePK);
    EXPECT_FALSE(app->bInGame);
}

TEST_F(BeforePVPLayerTest, FromTheResultScreenAFreshRoundWaitsBehindTheIntro) {
    // The round is started directly instead of through the menu, so the menu's layer is taken away
    // by hand.
    scene->removeChildByTag(GameScene::kMainLayerTag);
    startNormalRound();
    waitForRound();
    // Two crossings leave a count and a course position behind, so the zeros checked after the
    // replay show a real reset.
    ASSERT_TRUE(
        playWhile([this] { return game::Hero::getInstance()->getCount() < 2 && scene->isRoundRunning(); },
                  "the second crossing"));
    scene->gameover();
    // One frame more than two seconds, by which time the result screen has to be up.
    frames(121);
    ASSERT_NE(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    EXPECT_FALSE(scene->getChildByTag(GameScene::kEnemyPanelTag)->isVisible());

    post("tag_pvp_replay");
    EXPECT_EQ(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    ASSERT_NE(intro(), nullptr);
    EXPECT_TRUE(app->bInGame);
    EXPECT_FALSE(app->bInOpenAnim);
    EXPECT_EQ(game::Hero::getInstance()->getCount(), 0);
    EXPECT_EQ(app->iCourseCursor, 0);
    EXPECT_FALSE(scene->getChildByTag(GameScene::kPlayerPanelTag)->isVisible());
    EXPECT_EQ(text(scene->getChildByTag(GameScene::kEnemyPanelTag)->getChildByTag(GameScene::kScoreLabelTag)),
              "0");
    frames(20);
    tapAt(world(startButton()));
    frames(30);
    waitForRound();
    EXPECT_TRUE(scene->isRoundRunning());
    // The recorder is not cleared between rounds, so a total of 2 means that the replay posted
    // exactly once.
    EXPECT_EQ(recorder->posted.size(), 2u) << "the first round's and this one's";
}

TEST_F(BeforePVPLayerTest, BackWhileTheIntroSlidesInOverTheResultScreenTakesItAway) {
    scene->removeChildByTag(GameScene::kMainLayerTag);
    post("tag_pvp_replay");
    frames(3);
    // Makes sure the key is pressed during the slide and not in the waiting state, which another
    // test covers.
    ASSERT_FALSE(app->bInBeforePK);
    scene->keyBackClicked();
    EXPECT_EQ(intro(), nullptr);
    EXPECT_NE(scene->getChildByTag(GameScene::kMainLayerTag), nullptr);
    // Runs past the moment the slide would have ended. A step still pending from the removed intro
    // would set bInBeforePK here.
    frames(20);
    EXPECT_FALSE(app->bInBeforePK) << "nothing left to wait for its button";
}

// ---- the world race's countdown ----

TEST(RaceFeeTest, TheFeeIsTakenOnlyWhenTheCoinsCoverIt) {
    struct Row {
        int coins;
        int type;
        int left;
    };
    // The rows give a fee of 10 for types 2 and 0 and of 5 for type 1. 12 coins at type 2 leave 2,
    // an exact 5 at type 1 leaves 0, and 7 at type 2 stays 7 because a fee is never taken in part.
    const Row rows[] = {{12, 2, 2}, {7, 2, 7}, {5, 1, 0}, {4, 1, 4}, {10, 0, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(BeforePVPLayer::coinsAfterFee(row.coins, row.type), row.left)
            << row.coins << " " << row.type;
}

// Turns the duel set-up into a matched world race of type 2 with 12 coins, enough for its fee of
// 10.
class RaceCountdownTest : public BeforePVPLayerTest {
protected:
    void SetUp() override {
        BeforePVPLayerTest::SetUp();
        // The base set-up has just turned the duel on, so it is switched off again after that
        // call.
        app->bInPVP = false;
        app->bInVS = true;
        app->bVSMatched = true;
        app->iWorldRaceType.store(2);
        game::UserDefault::saveIntCf(game::SettingsKeys::USERDATA_BIAONUM, 12);
        // Added to the same recorder, so the coin update and the round start land in one list and
        // their order can be checked.
        recorder->listen({"msg_update_biaonum"});
    }
    std::string countdownText() const {
        // A missing intro, a missing label and a hidden label all read as empty text, so a step
        // that shows nothing is compared like the others.
        engine::Node* label = intro() ? intro()->getChildByTag(BeforePVPLayer::kCountdownTag) : nullptr;
        return label && label->isVisible() ? text(label) : "";
    }
};

TEST_F(RaceCountdownTest, ReadyThreeTwoOneGoThenTheFeeAndTheRound) {
    post("tag_pvp_play");
    EXPECT_FALSE(intro()->getChildByTag(BeforePVPLayer::kMenuTag)->isVisible()) << "no start button";
    EXPECT_TRUE(logged("==pMenu==到了="));
    frames(13); // slid in: the countdown starts
    ASSERT_TRUE(app->bInBeforePK);
    ASSERT_NE(intro()->getChildByTag(BeforePVPLayer::kReadyTag), nullptr);
    EXPECT_EQ(text(intro()->getChildByTag(BeforePVPLayer::kReadyTag)), "Ready");
    // What each step shows, and when: "3" at 1.4 s, "2" at 2.3 s, "1" at 3.2 s, "Go" at 4.1 s.
    const struct {
        // Times count from the end of the slide-in. Each sample lies 0.1 s from a change, so a
        // frame of rounding can't move it to the neighbouring step.
        float at;
        const char* shown;
    } steps[] = {{1.3f, ""}, {1.5f, "3"}, {2.4f, "2"}, {3.3f, "1"}, {4.2f, "Go"}};
    float now = 0.0f;
    for (const auto& step : steps) {
        // Advances by the difference to the previous step, 78 frames first and then 12. lround
        // matters because a float product just under 12 would be cut to 11.
        frames(static_cast<int>(std::lround((step.at - now) * 60.0f)));
        now = step.at;
        EXPECT_EQ(countdownText(), step.shown) << step.at;
        EXPECT_TRUE(app->bVSMatched);
        // The coins stay untouched through the whole countdown; the fee goes only when the round
        // is about to start.
        EXPECT_EQ(stored(game::SettingsKeys::USERDATA_BIAONUM), 12);
    }
    EXPECT_EQ(intro()->getChildByTag(BeforePVPLayer::kReadyTag), nullptr) << "Ready removed after its fade";
    // The back key does nothing during the countdown.
    scene->keyBackClicked();
    ASSERT_NE(intro(), nullptr);
    frames(24); // "Go" grows for 0.4 s
    EXPECT_EQ(stored(game::SettingsKeys::USERDATA_BIAONUM), 2);
    EXPECT_FALSE(app->bVSMatched);
    // The coin update has to come before the round start, and each is posted once.
    EXPECT_EQ(recorder->posted, (std::vector<std::string>{"msg_update_biaonum", "notifa_game_play"}));
    waitForRound();
    EXPECT_TRUE(scene->isRoundRunning());
}

} // namespace
} // namespace scenetest
