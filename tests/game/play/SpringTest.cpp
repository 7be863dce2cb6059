/*
 * Checks the life of a spring: which pictures each animation holds, how the bounce count falls
 * until the spring breaks, and how the tutorial mode differs. The animation table is shared by all
 * springs and built by Spring::initAnim from the application's theme and tutorial flag, so the
 * tests set those two first, then rebuild the table, and only then touch a spring. Time moves only
 * through the fixture's frames, which lets the tests compare exact step counts. Most cases use the
 * fixture's plain pictures; the last test swaps in the shipped sheets.
 */
#include "game/play/Spring.h"

#include "engine/actions/Animation.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/game/play/HeroSpringFixture.h"

#include <string>
#include <vector>

namespace {

using game::Spring;

class SpringTest : public playtest::HeroSpringFixture {
protected:
    // Meant for a count and theme whose picture is in the cache; the failing case is tested by
    // calling Spring::create directly.
    Spring* addSpring(int times) {
        Spring* spring = Spring::create(times);
        scene->addChild(spring);
        return spring;
    }
    // Frames until the spring's bounce has played out (at most 2 s).
    int framesToSettle(Spring* spring) {
        // Steps before it looks, so the result is at least 1; the -1 for a spring still moving
        // matches no expected count.
        for (int frame = 1; frame <= 120; ++frame) {
            frames(1);
            if (spring->getNumberOfRunningActions() == 0) return frame;
        }
        return -1;
    }
    static std::vector<std::string> frameNames(const engine::Animate* animate) {
        std::vector<std::string> names;
        for (const auto& frame : animate->getAnimation()->getFrames())
            names.push_back(frame->getName());
        return names;
    }
};

// Builds the expected names in order, repeats included: named(1, 2, {3, 3}) gives
// "spring1_2_3.png" twice.
std::vector<std::string> named(int theme, int count, const std::vector<int>& numbers) {
    std::vector<std::string> names;
    names.reserve(numbers.size());
    for (int n : numbers)
        names.push_back("spring" + std::to_string(theme) + "_" + std::to_string(count) + "_" +
                        std::to_string(n) + ".png");
    return names;
}

TEST_F(SpringTest, AnimationTablePerThemeAndMode) {
    const struct {
        int theme;
        bool help;
        // Position in the table: entry 0 is the break, the others are the squeezes by bounces
        // left. The tutorial row expects theme 0 and count 1 throughout, although the theme is set
        // to 3.
        std::vector<std::vector<std::string>> entries;
        float breakSeconds;
    } cases[] = {
        {1,
         false,
         {named(1, 0, {1, 2, 3, 3, 4, 5, 6}), named(1, 1, {1, 2, 3, 3, 4, 5}),
          named(1, 2, {1, 2, 3, 3, 4, 5, 1}), named(1, 3, {1, 2, 3, 3, 4, 5, 1})},
         0.21f},
        {4,
         false,
         {named(4, 0, {1, 2, 3, 3, 4, 5, 6, 7}), named(4, 1, {1, 2, 3, 3, 4, 5}),
          named(4, 2, {1, 2, 3, 3, 4, 5, 1}), named(4, 3, {1, 2, 3, 3, 4, 5, 1})},
         0.24f},
        {3,
         true,
         {named(0, 1, {1, 2, 3, 3, 4, 5}), named(0, 1, {1, 2, 3, 3, 4, 5}), named(0, 1, {1, 2, 3, 3, 4, 5}),
          named(0, 1, {1, 2, 3, 3, 4, 5})},
         0.36f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("theme " + std::to_string(c.theme) + (c.help ? " tutorial" : ""));
        app->iThemeIndex = c.theme;
        app->bInHelp = c.help;
        // Has to follow the two assignments, since the table is built from their values; each case
        // replaces the table of the one before.
        Spring::initAnim();
        for (int entry = 0; entry < Spring::kAnimCount; ++entry) {
            SCOPED_TRACE(entry);
            ASSERT_NE(Spring::getAnim(entry), nullptr);
            EXPECT_EQ(frameNames(Spring::getAnim(entry)), c.entries[static_cast<std::size_t>(entry)]);
            EXPECT_EQ(Spring::getAnim(entry)->getAnimation()->getLoops(), 1u);
        }
        // Break pictures last 0.03 s each: 7 make 0.21 s and 8 make 0.24 s. In the tutorial, entry
        // 0 is a plain squeeze of 6 pictures at 0.06 s, hence 0.36 s.
        EXPECT_FLOAT_EQ(Spring::getAnim(0)->getDuration(), c.breakSeconds);
        // 7 pictures at 0.06 s, or 6 in the tutorial, where the closing return to picture 1 is
        // absent.
        EXPECT_FLOAT_EQ(Spring::getAnim(2)->getDuration(), c.help ? 0.36f : 0.42f);
    }
}

// From its first picture, bounce by bounce, to broken.
TEST_F(SpringTest, CountsDownAndBreaksOnTheLastBounce) {
    const struct {
        int theme, times;
        std::vector<int> squeezeFrames; // frames each bounce takes, the last one the break
    } cases[] = {
        // 0.42 s = 26 frames (25.2 rounded up), last squeeze and break 0.36 + 0.21 s = 35 frames (34.2).
        {1, 3, {26, 26, 35}},
        {2, 2, {26, 35}},
        {3, 1, {35}},
        {4, 1, {36}}, // the break of theme 4 has an eighth frame: 0.36 + 0.24 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("theme " + std::to_string(c.theme) + ", " + std::to_string(c.times) + " bounces");
        app->iThemeIndex = c.theme;
        Spring::initAnim();
        Spring* spring = addSpring(c.times);
        ASSERT_NE(spring, nullptr);
        EXPECT_FLOAT_EQ(spring->getScale(), 0.8f);
        const std::string prefix = "spring" + std::to_string(c.theme) + "_";
        EXPECT_EQ(spring->getFrameName(), prefix + std::to_string(c.times) + "_1.png");
        for (int left = c.times; left >= 1; --left) {
            SCOPED_TRACE(left);
            ASSERT_TRUE(spring->isTouchable());
            // Raised by hand so that the check after the bounce proves the spring itself lowered
            // it.
            app->bInTouch = true;
            spring->touch();
            EXPECT_EQ(spring->getLeftTimes(), left - 1); // counted when the bounce starts
            // On the last bounce the spring refuses further landings at once, while its squeeze
            // and break are still playing.
            EXPECT_EQ(spring->isTouchable(), left > 1);
            // The list runs from the first bounce to the last: with 3 times and 1 left, index 2
            // gives the 35 frames that include the break.
            EXPECT_EQ(framesToSettle(spring), c.squeezeFrames[static_cast<std::size_t>(c.times - left)]);
            EXPECT_FALSE(app->bInTouch);
            if (left > 1) {
                EXPECT_TRUE(spring->isVisible());
                // Between bounces it rests on the first picture of the new count, so a theme 1
                // spring of three shows "spring1_2_1.png" after one bounce.
                EXPECT_EQ(spring->getFrameName(), prefix + std::to_string(left - 1) + "_1.png");
            } else {
                EXPECT_FALSE(spring->isVisible());
            }
        }
        spring->touch(); // a landing on a broken spring does nothing
        EXPECT_FALSE(spring->isTouchable());
        EXPECT_EQ(spring->getNumberOfRunningActions(), 0u);

        // A broken spring can return to service with a new count; it must be visible again and
        // show that count's first picture.
        spring->reuse(2);
        EXPECT_TRUE(spring->isVisible());
        EXPECT_EQ(spring->getFrameName(), prefix + "2_1.png");
        spring->removeFromParent();
    }
}

TEST_F(SpringTest, TutorialSpringsNeverBreak) {
    app->iThemeIndex = 2;
    Spring* spring = addSpring(3);
    EXPECT_EQ(spring->getFrameName(), "spring2_3_1.png"); // created in the theme
    app->bInHelp = true;
    Spring::initAnim();
    // The spring was created before the tutorial flag was set, so it takes on the tutorial look
    // here. The requested 3 is overridden by a count of 1.
    spring->reuse(3);
    EXPECT_EQ(spring->getLeftTimes(), 1);
    EXPECT_EQ(spring->getFrameName(), "spring0_1_1.png");
    // Eight bounces go well past both the 3 requested and the 1 held, so a count that still fell
    // would show.
    for (int bounce = 0; bounce < 8; ++bounce) {
        SCOPED_TRACE(bounce);
        app->bInTouch = true;
        spring->touch();
        EXPECT_TRUE(spring->isTouchable());
        // 0.36 s is 21.6 steps, rounded up to 22; a break playing afterwards would make it longer.
        EXPECT_EQ(framesToSettle(spring), 22); // the plain squeeze: 0.36 s
        EXPECT_FALSE(app->bInTouch);
        EXPECT_TRUE(spring->isVisible());
        EXPECT_EQ(spring->getFrameName(), "spring0_1_1.png");
    }
}

// The fixture registers counts 0 to 3 and themes 0 to 4, so neither "spring1_5_1.png" nor
// "spring7_1_1.png" exists and create returns null.
TEST_F(SpringTest, PictureThatCannotBeShownGivesNoSpring) {
    EXPECT_EQ(Spring::create(5), nullptr);
    app->iThemeIndex = 7;
    EXPECT_EQ(Spring::create(1), nullptr);
}

// Every theme's springs count down and break from the shipped sheets, and the tutorial's plain ones
// bounce, without a missing frame.
TEST_F(SpringTest, ShippedSheetsHoldEveryFrameTheSpringsName) {
    engine::SdlImageCodec::install();
    const std::string savedRoot = engine::FileUtils::getInstance().getAssetsRoot();
    engine::FileUtils::getInstance().setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets");
    auto& cache = engine::SpriteFrameCache::getInstance();
    // The fixture's plain pictures carry the same names and would hide a gap in the shipped
    // sheets, so they have to go first.
    cache.removeSpriteFrames();
    for (int sheet = 0; sheet <= 4; ++sheet)
        ASSERT_TRUE(cache.addSpriteFramesWithFile("spring/springs" + std::to_string(sheet) + ".plist"));

    std::vector<std::string> lines;
    // Collects log output in place of comparing names; each line is copied because a string_view
    // does not own its text.
    auto previous = engine::Log::setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    for (int theme = 1; theme <= 4; ++theme) {
        app->iThemeIndex = theme;
        app->bInHelp = false;
        Spring::initAnim();
        Spring* spring = addSpring(3);
        ASSERT_NE(spring, nullptr);
        // Stops early if the spring wears out before the third bounce.
        for (int bounce = 0; bounce < 3 && spring->isTouchable(); ++bounce) {
            spring->touch();
            framesToSettle(spring);
        }
        EXPECT_FALSE(spring->isTouchable()) << "three bounces wear a spring of three out";
        EXPECT_FALSE(spring->isVisible());
        // Same spring, now in tutorial mode, so that the sheet for theme 0 is used as well.
        app->bInHelp = true;
        Spring::initAnim();
        spring->reuse(3);
        spring->touch();
        framesToSettle(spring);
        spring->removeFromParent();
    }
    // The sink refers to the local lines, so the previous one must be back before this function
    // ends.
    engine::Log::setSink(previous);
    engine::TextureCache::getInstance().removeAllTextures();
    engine::FileUtils::getInstance().setAssetsRoot(savedRoot);
    // Whatever was logged during the bounces fails the test, with the logged text as the message.
    for (const std::string& line : lines)
        ADD_FAILURE() << line;
}

} // namespace
