/*
 * Tests the scrolling play field as a whole: two far background copies, two near strips, the wall
 * layer, the spring layer and the pieces that belong to some themes or to the tutorial. The
 * fixture loads the spring art and sets the springs' start position, then a test sets the theme,
 * creates the field in the scene and finds its parts by tag. From there the tests drive it through
 * move() and frames, endGame(), reset(), prefetchTheme(), or changeData() and exitHelp() for the
 * tutorial. Theme, tutorial flag and recorded music and effects live in the base fixture, so they
 * are set or cleared before the field call that depends on them.
 */
#include "game/play/GameBgLayer.h"

#include "PlayFieldTest.h"
#include "engine/render/DecodeQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/app/NotificationNames.h"
#include "game/play/Fire.h"
#include "game/play/Spring.h"
#include "game/play/SpringLayer.h"
#include "game/play/Wall.h"
#include "game/play/WallLayer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using game::GameBgLayer;
using playtest::kH;
using playtest::kW;

class GameBgLayerTest : public playtest::PlayFieldTest {
protected:
    // The sheets are registered first and Spring::initAnim() runs last, so the spring frames and
    // the start position are in place before a test creates a field.
    void SetUp() override {
        PlayFieldTest::SetUp();
        for (int sheet = 0; sheet <= 4; ++sheet)
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(springSheet(sheet));
        game::SpringLayer::setStartPos({kW * 0.25f, kH * 0.1f});
        game::Spring::initAnim();
    }
    // Undoes SetUp() in an order that matters: the shared spring animations go first, then the
    // base fixture is torn down, and the sheets are removed last.
    void TearDown() override {
        game::Spring::clearAnim();
        PlayFieldTest::TearDown();
        for (int sheet = 0; sheet <= 4; ++sheet)
            engine::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(springSheet(sheet));
    }
    static std::string springSheet(int sheet) { return "spring/springs" + std::to_string(sheet) + ".plist"; }

    // The theme is set before create(), which builds pictures, walls and springs for it and starts
    // the music. The scene holds the field, so the returned pointer is good until the field is
    // removed or the scene goes.
    GameBgLayer* addField(int theme) {
        app->iThemeIndex = theme;
        GameBgLayer* field = GameBgLayer::create();
        scene->addChild(field, 0, 100);
        return field;
    }
    // Null both when the tag is absent and when the node under it is no Sprite, so tests assert on
    // the result before using it.
    static engine::Sprite* part(const GameBgLayer* field, int tag) {
        return dynamic_cast<engine::Sprite*>(field->getChildByTag(tag));
    }
    // Looks for three consecutive tags on each of the two near strips, so a full set counts 6.
    // Both strips must exist, because they are used without a check.
    static int bubbles(const GameBgLayer* field) {
        int count = 0;
        for (const int strip : {GameBgLayer::kNearCTag, GameBgLayer::kNearDTag})
            for (int tag = GameBgLayer::kFirstBubbleTag; tag < GameBgLayer::kFirstBubbleTag + 3; ++tag)
                count += field->getChildByTag(strip)->getChildByTag(tag) != nullptr;
        return count;
    }
    // The two far copies touch edge to edge and each near strip stands under its far copy.
    static void expectSeamless(const GameBgLayer* field, const char* when) {
        const engine::Sprite* a = part(field, GameBgLayer::kFarATag);
        const engine::Sprite* b = part(field, GameBgLayer::kFarBTag);
        EXPECT_FLOAT_EQ(std::abs(b->getPositionX() - a->getPositionX()), kW) << when;
        EXPECT_FLOAT_EQ(part(field, GameBgLayer::kNearCTag)->getPositionX(), a->getPositionX()) << when;
        EXPECT_FLOAT_EQ(part(field, GameBgLayer::kNearDTag)->getPositionX(), b->getPositionX()) << when;
        // The copies span from left to left + 2 * kW, so the screen is covered exactly while left
        // is above -kW and at most 0. At -kW the left copy would be wholly off screen and should
        // already have wrapped.
        const float left = std::min(a->getPositionX(), b->getPositionX());
        EXPECT_LE(left, 0.0f) << when << ": the screen's left edge is covered";
        EXPECT_GT(left, -kW) << when;
    }
    // Press and release happen at one point with no frame between them, so a menu sees a complete
    // click before tap() returns.
    void tap(const engine::Point& p) {
        director->getTouchDispatcher()->touchBegan(1, p);
        director->getTouchDispatcher()->touchEnded(1, p);
    }
};

TEST_F(GameBgLayerTest, BuildsTheThemedFieldInEveryTheme) {
    for (int theme = 1; theme <= 4; ++theme) {
        // The recorder keeps adding to one list; clearing it lets the later comparison prove that
        // this field started exactly one track.
        audio->music.clear();
        GameBgLayer* field = addField(theme);
        ASSERT_NE(field, nullptr);
        const int slot = theme - 1;
        char far[32], near[32], music[32];
        // File numbers count from 0: theme 3 uses bg_index_2.png, bg_index_2_0.png and
        // snd_bg_2.mp3.
        std::snprintf(far, sizeof far, "bg/bg_index_%d.png", slot);
        std::snprintf(near, sizeof near, "bg/bg_index_%d_0.png", slot);
        std::snprintf(music, sizeof music, "Music/snd_bg_%d.mp3", slot);
        const struct {
            int tag, z;
            const char* frame;
            engine::Point anchor, position;
        } parts[] = {
            {GameBgLayer::kFarATag, 0, far, {0, 1}, {0, kH}},
            {GameBgLayer::kFarBTag, 0, far, {0, 1}, {kW, kH}},
            {GameBgLayer::kNearCTag, 10, near, {0, 0}, {0, 0}},
            {GameBgLayer::kNearDTag, 10, near, {0, 0}, {kW, 0}},
        };
        // The far copies hang from the top edge by their upper left corner, while the near strips
        // stand on the bottom edge. By z order the far copies lie at the back, then the walls at
        // 1, the near strips at 10 and the springs at 30.
        for (const auto& p : parts) {
            const engine::Sprite* sprite = part(field, p.tag);
            ASSERT_NE(sprite, nullptr) << p.tag;
            EXPECT_EQ(sprite->getZOrder(), p.z) << p.tag;
            EXPECT_EQ(sprite->getFrameName(), p.frame) << p.tag;
            EXPECT_EQ(sprite->getAnchorPoint(), p.anchor) << p.tag;
            EXPECT_EQ(sprite->getPosition(), p.position) << "theme " << theme << " tag " << p.tag;
        }
        EXPECT_EQ(field->getChildByTag(GameBgLayer::kWallLayerTag), field->getWallLayer());
        EXPECT_EQ(field->getWallLayer()->getZOrder(), 1);
        EXPECT_EQ(field->getChildByTag(GameBgLayer::kSpringLayerTag), field->getSpringLayer());
        EXPECT_EQ(field->getSpringLayer()->getZOrder(), 30);
        EXPECT_EQ(field->getChildByTag(GameBgLayer::kExtraTag) != nullptr, theme == 3) << theme;
        EXPECT_EQ(bubbles(field), theme == 2 || theme == 3 ? 6 : 0) << theme;
        EXPECT_EQ(audio->music, std::vector<std::string>{music});
        EXPECT_EQ(field->getCurWall(), field->getWallLayer()->getCurWall());
        EXPECT_EQ(field->getCurSpring(), field->getSpringLayer()->getCurSpring());
        // addField() uses the same tag for each field, so the old one is taken out before the next
        // theme is built.
        scene->removeChild(field);
    }
}

TEST_F(GameBgLayerTest, BackgroundEdgesStillTouchAfterManyScrolls) {
    GameBgLayer* field = addField(1);
    float travelled = 0.0f;
    float lastA = part(field, GameBgLayer::kFarATag)->getPositionX();
    float lastB = part(field, GameBgLayer::kFarBTag)->getPositionX();
    // Forty crossings add up to 40 * 21 / 80 = 10.5 screen widths, so both copies wrap several
    // times and a small error per wrap would show as a gap or in the distance.
    for (int crossing = 1; crossing <= 40; ++crossing) {
        field->move();
        EXPECT_TRUE(field->isBgMoving());
        frames(30);
        // One crossing is 21 / 80 of a width, so at most one copy wraps in it. After the fourth,
        // copy A has gone 84 / 80 and stands at 0.95 kW instead of -1.05 kW, while B moved from
        // 0.2125 kW to -0.05 kW and gives the true distance.
        const float a = part(field, GameBgLayer::kFarATag)->getPositionX();
        const float b = part(field, GameBgLayer::kFarBTag)->getPositionX();
        // A copy that wrapped jumped two widths to the right; the other one shows the distance.
        travelled += (a <= lastA ? lastA - a : lastB - b);
        lastA = a;
        lastB = b;
        EXPECT_NEAR(travelled, crossing * 21 * kW / 80, 1e-2) << "21 steps of W / 80 per crossing";
        expectSeamless(field, ("crossing " + std::to_string(crossing)).c_str());
    }
}

TEST_F(GameBgLayerTest, EndGameStopsTheScrollMidway) {
    GameBgLayer* field = addField(2);
    field->move();
    // The scroll takes one step per frame, so five frames stop it after 5 of its 21 steps, at -5 *
    // kW / 80.
    frames(5);
    field->endGame();
    EXPECT_FALSE(field->isBgMoving());
    const float a = part(field, GameBgLayer::kFarATag)->getPositionX();
    EXPECT_FLOAT_EQ(a, -5 * kW / 80);
    // More frames than the rest of the crossing needs; a scroll that was only paused or still
    // scheduled would move the picture here.
    frames(30);
    EXPECT_FLOAT_EQ(part(field, GameBgLayer::kFarATag)->getPositionX(), a);
    EXPECT_EQ(field->getWallLayer()->getCurWallIndex(), 1) << "the walls' recycling is cancelled too";
}

TEST_F(GameBgLayerTest, ResetSwapsThemePicturesExtraPictureAndBubbles) {
    GameBgLayer* field = addField(3);
    // A finished crossing shifts the pictures, so the first reset has positions to restore as well
    // as textures to swap.
    field->move();
    frames(30);
    const struct {
        int theme;
        bool extra;
        int bubbles;
    } steps[] = {{1, false, 0}, {3, true, 6}, {2, false, 6}, {4, false, 0}, {3, true, 6}};
    // The order covers both directions: the extra picture of theme 3 is dropped, made again,
    // dropped while the bubbles stay (3 to 2), and made once more after a theme with neither.
    for (const auto& s : steps) {
        app->iThemeIndex = s.theme;
        audio->music.clear();
        field->reset();
        char far[32];
        std::snprintf(far, sizeof far, "bg/bg_index_%d.png", s.theme - 1);
        const engine::Sprite* a = part(field, GameBgLayer::kFarATag);
        EXPECT_EQ(a->getTexture(), engine::TextureCache::getInstance().getTextureForKey(far)) << s.theme;
        EXPECT_EQ(a->getPosition(), engine::Point(0, kH));
        expectSeamless(field, "after reset");
        EXPECT_EQ(field->getChildByTag(GameBgLayer::kExtraTag) != nullptr, s.extra) << s.theme;
        EXPECT_EQ(bubbles(field), s.bubbles) << s.theme;
        ASSERT_EQ(audio->music.size(), 1u);
        EXPECT_EQ(audio->music[0], "Music/snd_bg_" + std::to_string(s.theme - 1) + ".mp3");
        // The index is a static shared by the walls, so reading 4 after each reset shows that it
        // starts over instead of counting on from the round before.
        EXPECT_EQ(game::Wall::i_Index, 4) << "walls reset";
    }
}

// The next theme is prefetched while the result screen shows: the round's reset then decodes nothing.
TEST_F(GameBgLayerTest, APrefetchedThemeIsDecodedBeforeItsReset) {
    GameBgLayer* field = addField(1);
    // Each theme differs from the one before it, so each reset really changes pictures. Ending
    // with 1 also covers a return to the theme the field was first built with.
    for (const int theme : {2, 3, 4, 1}) {
        GameBgLayer::prefetchTheme(theme);
        // Decoding runs through a queue; waiting for it keeps the checks below from depending on
        // how fast the queue is worked off.
        engine::DecodeQueue::getInstance().waitUntilIdle();
        app->iThemeIndex = theme;
        field->reset();
        std::vector<int> tags = {GameBgLayer::kFarATag, GameBgLayer::kFarBTag, GameBgLayer::kNearCTag,
                                 GameBgLayer::kNearDTag};
        // The extra picture exists in theme 3 only; asking for it in another theme would give null
        // and fail the assertion.
        if (theme == 3) tags.push_back(GameBgLayer::kExtraTag);
        for (const int tag : tags) {
            const engine::Sprite* picture = part(field, tag);
            ASSERT_NE(picture, nullptr) << theme << " " << tag;
            EXPECT_FALSE(picture->getTexture()->needsDecode()) << theme << " " << tag;
        }
    }
}

// A round in another theme lets go of the last theme's pictures, and prefetching that theme again has
// them decoded ahead once more; a round in the same theme keeps them.
TEST_F(GameBgLayerTest, AThemeChangeLetsGoOfTheLastThemesPicturesAndAPrefetchBringsThemBack) {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    GameBgLayer* field = addField(3);
    const std::vector<std::string> pictures = GameBgLayer::themePictures(3);
    ASSERT_EQ(pictures.size(), 5u); // far, near, the wall page, the springs page and the extra picture
    for (const std::string& picture : pictures) {
        // Sets the starting state: each of the five pictures must really hold pixels, or finding
        // them released after the theme change would prove nothing.
        engine::Texture* texture = cache.addImage(picture);
        ASSERT_NE(texture, nullptr) << picture;
        EXPECT_FALSE(texture->getImage().isEmpty()) << picture;
    }
    // Looks at the decoded state only. The texture objects are expected to stay in the cache even
    // when released, since the lookup result is used directly.
    const auto expectLoaded = [&](bool loaded, const char* when) {
        for (const std::string& picture : pictures)
            EXPECT_EQ(cache.getTextureForKey(picture)->needsDecode(), !loaded) << when << " " << picture;
    };
    field->reset();
    expectLoaded(true, "same theme");
    app->iThemeIndex = 2;
    field->reset();
    expectLoaded(false, "another theme");
    // The field is still in theme 2 here, so the pictures are brought back by the prefetch alone,
    // without a reset into theme 3.
    GameBgLayer::prefetchTheme(3);
    engine::DecodeQueue::getInstance().waitUntilIdle();
    for (const std::string& picture : pictures)
        EXPECT_TRUE(cache.getTextureForKey(picture)->isDecodedAhead()) << picture;
}

TEST_F(GameBgLayerTest, BubblesShowTheirFramesThenMoveAndShrink) {
    GameBgLayer* field = addField(2);
    const engine::Node* strip = field->getChildByTag(GameBgLayer::kNearCTag);
    const auto* bubble =
        dynamic_cast<const engine::Sprite*>(strip->getChildByTag(GameBgLayer::kFirstBubbleTag));
    ASSERT_NE(bubble, nullptr);
    EXPECT_GE(bubble->getPositionY(), 60.0f);
    EXPECT_LT(bubble->getPositionY(), 150.0f);
    bool sawFrame = false;
    // Steps one frame at a time for 130 frames, because the animation frames are shown only for
    // part of that span and a single look at the end could miss them.
    for (int i = 0; i < 60 + 14 * 5; ++i) {
        frames(1);
        // rfind() with position 0 can match only at the start of the name, so this is a prefix
        // test; the result is kept once it has been true.
        sawFrame = sawFrame || bubble->getFrameName().rfind("paopao2_", 0) == 0;
    }
    EXPECT_TRUE(sawFrame);
    // After its first round the bubble was placed again with the later height rule and a smaller scale.
    EXPECT_GE(bubble->getScale(), 0.3f - 1e-6f);
    EXPECT_LE(bubble->getScale(), 0.8f + 1e-6f);
}

TEST_F(GameBgLayerTest, TutorialStartButtonWorksOnlyWhenPlayable) {
    app->bInHelp = true;
    queueRows(3, 0.4f, 0.2f, 1, 0.0f, 1);
    GameBgLayer* field = addField(1);
    auto& exits = countPosts(game::notify::kExitHelp);
    // The field was created with the tutorial flag set, but the test calls changeData() before it
    // expects the tutorial's look: scenery hidden, backdrop, two bars and the start button shown.
    field->changeData();
    frames(1);
    for (const int tag :
         {GameBgLayer::kFarATag, GameBgLayer::kFarBTag, GameBgLayer::kNearCTag, GameBgLayer::kNearDTag})
        EXPECT_FALSE(part(field, tag)->isVisible());
    const auto* backdrop = part(field, GameBgLayer::kHelpBackdropTag);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getContentSize(), engine::Size(kW, kH));
    EXPECT_EQ(backdrop->getColor(), engine::Color3B::white());
    const auto* top = part(field, GameBgLayer::kHelpTopBarTag);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->boundingBox(), engine::Rect(0, kH - 200, kW, 200));
    EXPECT_EQ(top->getColor(), (engine::Color3B{100, 100, 100}));
    EXPECT_EQ(part(field, GameBgLayer::kHelpBottomBarTag)->boundingBox(), engine::Rect(0, 0, kW, 300));
    const engine::Node* menu = field->getChildByTag(GameBgLayer::kHelpMenuTag);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getZOrder(), 100);
    const engine::Node* start = menu->getChildByTag(GameBgLayer::kHelpStartTag);
    ASSERT_NE(start, nullptr);
    // Converting the node's own origin gives its place on the screen whatever its parents'
    // positions are. Height 140 lies inside the bottom bar, which reaches up to 300, and is where
    // the taps below go.
    EXPECT_EQ(start->convertToWorldSpaceAR({}), engine::Point(kW / 2, 140));
    EXPECT_EQ(start->getColor(), (engine::Color3B{100, 100, 100}));

    const engine::Point button{kW / 2, 140};
    tap(button);
    EXPECT_EQ(exits.count, 0) << "not playable yet";
    EXPECT_TRUE(audio->effects.empty()) << "and silent";
    EXPECT_FALSE(field->isHelpPlayable());

    // The notification is the only thing that changes between the two taps, so it alone must turn
    // the button from grey to white and let the click through.
    engine::NotificationCenter::getInstance()->postNotification(game::notify::kHelpPlayable);
    EXPECT_TRUE(field->isHelpPlayable());
    EXPECT_EQ(start->getColor(), engine::Color3B::white());
    tap(button);
    EXPECT_EQ(exits.count, 1);
    EXPECT_EQ(audio->effects, std::vector<std::string>{"Music/snd_btnclick.mp3"});

    // The exit notification is merely counted in this test, so the field is told directly to leave
    // the tutorial; that must remove the four tutorial nodes and show the scenery again.
    field->exitHelp();
    for (const int tag : {GameBgLayer::kHelpBackdropTag, GameBgLayer::kHelpTopBarTag,
                          GameBgLayer::kHelpBottomBarTag, GameBgLayer::kHelpMenuTag})
        EXPECT_EQ(field->getChildByTag(tag), nullptr) << tag;
    for (const int tag :
         {GameBgLayer::kFarATag, GameBgLayer::kFarBTag, GameBgLayer::kNearCTag, GameBgLayer::kNearDTag})
        EXPECT_TRUE(part(field, tag)->isVisible());
}

TEST_F(GameBgLayerTest, TutorialWallsAreBlackBarsAndSpringsStandLow) {
    app->bInHelp = true;
    GameBgLayer* field = addField(4);
    field->changeData();
    const game::Wall* wall = field->getCurWall();
    // A normal theme 4 half is 189 wide and has its boxes, so a width of 60 and no part A show
    // that the tutorial bar reached the walls.
    EXPECT_FLOAT_EQ(wall->getTopFire()->getContentSize().width, 60.0f);
    EXPECT_EQ(wall->getTopFire()->getPartA(), nullptr);
    // In a round the springs start from the fixture's kH * 0.1; the tutorial has its own height,
    // which changeData() must apply to the current spring.
    EXPECT_FLOAT_EQ(field->getCurSpring()->getPositionY(), game::SpringLayer::getHelpStartPosY());
}

TEST_F(GameBgLayerTest, HidingTheLayersKeepsTheCurrentSpring) {
    GameBgLayer* field = addField(1);
    field->setLayersVisible(false);
    EXPECT_FALSE(field->getWallLayer()->isVisible());
    // The spring layer is checked spring by spring: only the second one is hidden, as the current
    // spring has to remain on view while the walls are gone.
    EXPECT_FALSE(field->getSpringLayer()->getSecondSpring()->isVisible());
    EXPECT_TRUE(field->getCurSpring()->isVisible());
    field->setLayersVisible(true);
    EXPECT_TRUE(field->getWallLayer()->isVisible());
    EXPECT_TRUE(field->getSpringLayer()->getSecondSpring()->isVisible());
}

TEST_F(GameBgLayerTest, RemoveCoinReachesTheWalls) {
    queueRows(3, 0.3f, 0.25f, 1, 1.0f);
    GameBgLayer* field = addField(1);
    // Without a coin at the start the loop below would pass even if removeCoin() did nothing. The
    // row is queued before the field is created because the walls are filled during creation.
    ASSERT_NE(field->getCurWall()->getCoin(), nullptr);
    field->removeCoin();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(field->getWallLayer()->getWall(i)->getCoin(), nullptr);
}

} // namespace
