/*
 * Checks a Fire half from outside: which points hit it, how large it is, which children it carries
 * and what changes between a round and the tutorial. The application's theme index is the shared
 * input: once it is set, Fire::create() or reset() picks slot theme - 1 of the size, offset and
 * armature tables. Hits come from three invisible boxes, A at the base, B above it and C at the
 * tip, so the geometry tests ask containPos() for points around their edges, first unturned and
 * then turned by 180 degrees. The other tests count children and compare pointers to see what a
 * reset swaps.
 */
#include "game/play/Fire.h"

#include "PlayFieldTest.h"
#include "engine/scene/Armature.h"

namespace {

using game::Fire;
using playtest::PlayFieldTest;

class FireTest : public PlayFieldTest {};

// Points in the half's own unturned space (origin at the body's lower left) and whether they hit.
struct HitCase {
    // Counts from 1 like iThemeIndex, while the Fire tables count from 0: theme 4 is the last
    // entry of each size list above the cases.
    int theme;
    float x, y;
    bool hit;
    const char* what;
};

// Slot sizes: body 202x1338 / 192x1339 / 144x1467 / 189x1467; B x 17 / 24 / 0 / 18.5; C x 17 / 26 / 25 / 47.
const HitCase kHitCases[] = {
    {1, 101, 1, true, "A, base centre"},
    {1, 0, 570, true, "A, left edge at its top"},
    {1, 10, 700, false, "left of B"},
    {1, 17, 700, true, "B, its left edge"},
    {1, 178.5f, 700, false, "right of B"},
    {1, 20, 1337, true, "C, at the tip"},
    {1, 173, 1337, false, "right of C at the tip"},
    {1, 101, 1339, false, "above the tip"},
    {2, 25, 1300, false, "left of C"},
    {2, 26, 1300, true, "C, its left edge"},
    {2, 180, 900, true, "B, its right end"},
    {2, 181, 900, false, "right of B"},
    {2, 160, 1000, false, "beside C, above B"},
    {3, 0, 800, true, "B flush with the left edge"},
    {3, 112, 800, true, "B, its right edge"},
    {3, 113, 800, false, "right of B"},
    {3, 30, 1466, true, "C, at the tip"},
    {3, 24, 1466, false, "left of C"},
    {4, 18, 900, false, "left of B"},
    {4, 18.5f, 900, true, "B, its left edge"},
    {4, 153, 1460, true, "C, its right edge"},
    {4, 154, 1460, false, "right of C"},
    {4, 188, 5, true, "A, right edge"},
};

TEST_F(FireTest, HitBoxesOfEveryThemeInTheUnturnedHalf) {
    for (const HitCase& c : kHitCases) {
        // Must come before create(), which fixes the slot and with it the three boxes; set
        // afterwards, it would change nothing until a reset.
        app->iThemeIndex = c.theme;
        Fire* fire = Fire::create(0);
        ASSERT_NE(fire, nullptr);
        // With the anchor at the lower left and no turn, a local point is just shifted by the
        // position: case {2, 26, 1300} is asked at (326, 1400).
        fire->setAnchorPoint({0.0f, 0.0f});
        fire->setPosition(300, 100);
        scene->addChild(fire);
        EXPECT_EQ(fire->containPos({300 + c.x, 100 + c.y}), c.hit) << "theme " << c.theme << ": " << c.what;
        scene->removeChild(fire);
    }
}

// Anchored at the middle of its base and turned by 180 degrees, the half hangs down from (540,
// 1800), and local (x, y) lands at (540 - (x - w / 2), 1800 - y). In theme 1, 202 x 1338, the tip
// is therefore at height 462.
TEST_F(FireTest, UpperHalfTurnedAboutItsBaseAnswersAtItsTip) {
    for (int theme = 1; theme <= 4; ++theme) {
        app->iThemeIndex = theme;
        const int slot = theme - 1;
        Fire* fire = Fire::create(0);
        fire->setRotation(180.0f);
        fire->setAnchorPoint({0.5f, 0.0f});
        const engine::Point anchor{540, 1800};
        fire->setPosition(anchor);
        scene->addChild(fire);
        const float w = Fire::BODY_SIZE[slot].width;
        const float h = Fire::BODY_SIZE[slot].height;
        // Just inside one end of C, one point from the tip, where the mirror image lies outside C.
        const float cLeft = Fire::PART_C_X[slot];
        const float cRight = cLeft + Fire::PART_C_SIZE[slot].width;
        // The point must tell a turned half from a mirrored one, so its mirror image w - localX
        // may not fall into C. In theme 4 C starts at 47 and ends just past 153: localX 48 mirrors
        // to 141, still inside C, so the right end is taken instead, and that mirrors to about 36,
        // left of C.
        float localX = cLeft + 1;
        if (w - localX >= cLeft && w - localX <= cRight) localX = cRight - 1;
        const engine::Point tip{anchor.x - (localX - w / 2), anchor.y - h + 1};
        EXPECT_TRUE(fire->containPos(tip)) << "theme " << theme;
        // Same height, but the horizontal offset is not reversed. In the turned half this is local
        // x = w - localX, outside C, so a hit here would mean that only the vertical direction was
        // turned.
        const engine::Point unturned{anchor.x + (localX - w / 2), anchor.y - h + 1};
        EXPECT_FALSE(fire->containPos(unturned)) << "theme " << theme;
        EXPECT_FALSE(fire->containPos({anchor.x, anchor.y - h - 2}))
            << "theme " << theme << ": below the tip";
        EXPECT_TRUE(fire->containPos({anchor.x, anchor.y - 1})) << "theme " << theme << ": at the base";
        scene->removeChild(fire);
    }
}

TEST_F(FireTest, BodyBoxesAndArmatureFollowTheTheme) {
    for (int theme = 1; theme <= 4; ++theme) {
        app->iThemeIndex = theme;
        const int slot = theme - 1;
        Fire* fire = Fire::create(0);
        EXPECT_EQ(fire->getThemeSlot(), slot);
        EXPECT_EQ(fire->getContentSize(), Fire::BODY_SIZE[slot]);
        EXPECT_TRUE(fire->getTextureRect().size == engine::Size()) << "the half itself draws nothing";
        ASSERT_EQ(fire->getChildrenCount(), 4u) << "three boxes and the armature, no body rectangle";
        for (const engine::Sprite* part : {fire->getPartA(), fire->getPartB(), fire->getPartC()}) {
            ASSERT_NE(part, nullptr);
            EXPECT_FALSE(part->isVisible());
        }
        const auto* armature = dynamic_cast<engine::Armature*>(fire->getChildByTag(Fire::kArmatureTag));
        ASSERT_NE(armature, nullptr);
        EXPECT_EQ(armature->getName(), Fire::ARMATURE_NAMES[slot]);
        EXPECT_FALSE(armature->getBones().empty()) << "armature data registered";
        EXPECT_TRUE(armature->getAnimation()->isPlaying());
        const engine::Size body = Fire::BODY_SIZE[slot];
        EXPECT_FLOAT_EQ(armature->getPositionX(), body.width / 2);
        // The drop is a share of the body height: in slot 2, 1467 high with a drop of 0.03, the
        // armature sits at 733.5 - 44.01 = 689.49.
        EXPECT_FLOAT_EQ(armature->getPositionY(), body.height / 2 - Fire::ARMATURE_DROP[slot] * body.height);
    }
    // The loop compares the half with the same tables it was built from, so a wrong table entry
    // would pass there; these two lines pin literal values.
    EXPECT_FLOAT_EQ(Fire::ARMATURE_DROP[2], 0.03f);
    EXPECT_FLOAT_EQ(Fire::PART_B_X[2], 0.0f);
}

TEST_F(FireTest, TintedKindsShowTheirBody) {
    const struct {
        int kind;
        engine::Color3B color;
    } cases[] = {{1, {255, 0, 0}}, {2, {0, 255, 0}}};
    for (const auto& c : cases) {
        Fire* fire = Fire::create(c.kind);
        ASSERT_EQ(fire->getChildrenCount(), 5u);
        // The coloured body is the first child, ahead of the three boxes and the armature, and its
        // centre (101, 669) is half of the first slot's 202 x 1338.
        const auto* body = dynamic_cast<engine::Sprite*>(fire->getChildren().front());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getColor(), c.color);
        EXPECT_EQ(body->getContentSize(), Fire::BODY_SIZE[0]);
        EXPECT_EQ(body->getPosition(), engine::Point(101, 669));
    }
}

TEST_F(FireTest, TutorialResetMakesABlackBarWithoutBoxesAndBack) {
    app->iThemeIndex = 2;
    Fire* fire = Fire::create(0);
    scene->addChild(fire);
    fire->setAnchorPoint({0.0f, 0.0f});
    app->bInHelp = true;
    fire->reset();
    // Only the width is fixed for the tutorial; the height is still that of the theme 2 body,
    // 1339, which puts the bar's centre at 669.5.
    EXPECT_EQ(fire->getContentSize(), engine::Size(60, 1339));
    ASSERT_EQ(fire->getChildrenCount(), 1u);
    EXPECT_EQ(fire->getPartA(), nullptr);
    EXPECT_EQ(fire->getChildByTag(Fire::kArmatureTag), nullptr);
    const auto* bar = dynamic_cast<engine::Sprite*>(fire->getChildren().front());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getColor(), engine::Color3B::black());
    EXPECT_EQ(bar->getPosition(), engine::Point(30, 669.5f));
    // Both points lie within the 60 x 1339 bar, so the misses come from the absent boxes and not
    // from the position asked.
    EXPECT_FALSE(fire->containPos({30, 10}));
    EXPECT_FALSE(fire->containPos({30, 1330}));

    // Out of the tutorial, a reset takes the theme chosen since.
    app->bInHelp = false;
    app->iThemeIndex = 3;
    fire->reset();
    EXPECT_EQ(fire->getContentSize(), Fire::BODY_SIZE[2]);
    EXPECT_EQ(fire->getChildrenCount(), 4u);
    EXPECT_TRUE(fire->containPos({30, 10}));
}

// Back from the tutorial in the same theme, the half shows the round's look it was built with again (the
// same armature, its loop from the start), and a reset in that look keeps it too.
TEST_F(FireTest, TheRoundsLookIsShownAgainAfterTheTutorialInTheSameTheme) {
    app->iThemeIndex = 2;
    Fire* fire = Fire::create(0);
    scene->addChild(fire);
    auto* armature = dynamic_cast<engine::Armature*>(fire->getChildByTag(Fire::kArmatureTag));
    ASSERT_NE(armature, nullptr);
    // Moves the animation off its first frame; otherwise the check for frame 0 after the tutorial
    // could not tell a restart from an animation that was left alone.
    armature->getAnimation()->update(0.5f);
    ASSERT_GT(armature->getAnimation()->getCurrentFrame(), 0.0f);
    app->bInHelp = true;
    fire->reset();
    ASSERT_EQ(fire->getChildByTag(Fire::kArmatureTag), nullptr);
    app->bInHelp = false;
    fire->reset();
    // Compares addresses: the half has to keep the detached armature alive during the tutorial and
    // attach that same object again, not build an equal one.
    EXPECT_EQ(fire->getChildByTag(Fire::kArmatureTag), armature);
    EXPECT_EQ(armature->getAnimation()->getCurrentFrame(), 0.0f);
    EXPECT_TRUE(armature->getAnimation()->isPlaying());
    EXPECT_EQ(fire->getContentSize(), Fire::BODY_SIZE[1]);
    EXPECT_EQ(fire->getChildrenCount(), 4u);
    EXPECT_NE(fire->getPartA(), nullptr);
    EXPECT_TRUE(fire->containPos({30, 10}));
    fire->reset();
    EXPECT_EQ(fire->getChildByTag(Fire::kArmatureTag), armature);
    EXPECT_EQ(fire->getChildrenCount(), 4u);
}

TEST_F(FireTest, ThemeOutsideTheTablesFallsBackToTheFirst) {
    // Theme 9 would mean slot 8, past the end of the tables, so the half must take slot 0 instead
    // of reading there.
    app->iThemeIndex = 9;
    Fire* fire = Fire::create(0);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getThemeSlot(), 0);
    EXPECT_EQ(fire->getContentSize(), Fire::BODY_SIZE[0]);
}

} // namespace
