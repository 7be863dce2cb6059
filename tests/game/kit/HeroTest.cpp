/*
 * Drives a real hero frame by frame and reads back its speeds, flags, picture names and child
 * nodes, to pin down its physics, looks, bounce, crossing and death. A test puts a hero on the
 * fixture's scene, calls the method under test, lets a counted number of frames pass at 60 per
 * second and compares the result. The top, the top speed and the start points are static and the
 * current hero is a shared instance, so they carry over from one hero to the next. The last two
 * tests replace the loaded frames with the shipped sheets.
 */
#include "game/kit/Hero.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/DecodeQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Node.h"
#include "game/app/CommFunc.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "tests/game/play/HeroSpringFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using game::Hero;

// Highest position of the hero: the screen height less half the drawn height and a margin of 10.
// The body is drawn at scale 0.72, so half of it is 0.36 of the height; with a height of 100 that
// gives 1920 - 36 - 10.
constexpr float kTop = 1920.0f - 0.36f * playtest::kHeroHeight - 10.0f; // 1874

class HeroTest : public playtest::HeroSpringFixture {
protected:
    // The asset root is shared by the whole process, so the old one is saved before it is replaced
    // and TearDown puts it back. The start points are static as well and are set afresh for each
    // test.
    void SetUp() override {
        HeroSpringFixture::SetUp();
        // The death burst's particles are the shipped ones.
        engine::SdlImageCodec::install();
        savedRoot = engine::FileUtils::getInstance().getAssetsRoot();
        engine::FileUtils::getInstance().setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets");
        // A start line 800 below the top: 40 frames of rise at gravity 1.
        Hero::setStartPos({270.0f, kTop - 800.0f});
        // The tutorial's top is 200 lower, at 1674, so this start gives a rise of 1274 instead of
        // 800. The two modes then have different speeds, and a mix-up of the start points shows.
        Hero::setHelpStartPos({270.0f, 400.0f});
    }

    // The new hero also becomes Hero::getInstance(). Tests that loop over several heroes take each
    // one off the scene before they add the next.
    Hero* addHero(int n) {
        Hero* hero = Hero::createHeroByIndex(n);
        scene->addChild(hero, 1);
        hero->setPosition(Hero::startPos);
        return hero;
    }
    // In a round: the idle animation has stopped.
    Hero* playing(int n) {
        Hero* hero = addHero(n);
        hero->start();
        return hero;
    }
    // Textures loaded from the shipped assets are dropped, so that a later test with another root
    // cannot be handed one of them from the cache.
    void TearDown() override {
        HeroSpringFixture::TearDown();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().setAssetsRoot(savedRoot);
    }

    std::string savedRoot;

    // Tells only that the effect was played since the list was last cleared, not how often. Tests
    // clear the list just before the step they are interested in.
    bool played(const std::string& effect) const {
        for (const std::string& e : sounds->effects)
            if (e == effect) return true;
        return false;
    }
};

// ---- physics ----

struct PhysicsCase {
    const char* name;
    bool help;
    std::function<void(Hero&)> run;
    // The expected values after run. riseFrames is cut to whole frames and maxVec is riseFrames
    // times gravity, so it is a little under the exact speed. vec is the first launch speed, 0.98
    // of the uncut speed at gravity 1.
    float top, riseFrames, maxVec, vec, gravity;
};

// A speed-up adds 0.1 to gravity. One gives sqrt(2 * 1.1 * 800) = 41.95, and 41.95 / 1.1 = 38.1 is
// cut to 38 frames, so the top speed is 38 * 1.1 = 41.8. Ten give sqrt(2 * 2 * 800) = 56.6, hence
// 28 frames and 28 * 2 = 56. The current speed keeps its launch value of 39.2, because a speed-up
// does not touch it.
TEST_F(HeroTest, NumbersAtTheDesignSize) {
    const float launch = 0.98f * 40.0f;
    const PhysicsCase cases[] = {
        {"initData: 40 rise frames", false, [](Hero& h) { h.initData(); }, kTop, 40, 40, launch, 1.0f},
        {"one speed-up: 38 frames, 41.8", false, [](Hero& h) { h.updateData(); }, kTop, 38, 41.8f, launch,
         1.1f},
        {"ten speed-ups: gravity 2", false,
         [](Hero& h) {
             for (int i = 0; i < 10; ++i)
                 h.updateData();
         },
         kTop, 28, 56, launch, 2.0f},
        {"reset launches 10 short of the top", false, [](Hero& h) { h.reset(); }, kTop, 40, 40,
         0.98f * std::sqrt(2.0f * 790.0f), 1.0f},
        {"reset after speed-ups returns to gravity 1", false,
         [](Hero& h) {
             // Gravity is 1.2 after these two calls and reset has to undo both. It launches for a
             // rise of 790, 0.98 * sqrt(1580) = 38.95, while the top speed still belongs to the
             // full 800.
             h.updateData();
             h.updateData();
             h.reset();
         },
         kTop, 40, 40, 0.98f * std::sqrt(2.0f * 790.0f), 1.0f},
        {"changeData outside the tutorial", false,
         [](Hero& h) {
             // changeData also drops the speed-up, but unlike reset it launches for the whole
             // rise, so vec is 39.2 here.
             h.updateData();
             h.changeData();
         },
         kTop, 40, 40, launch, 1.0f},
        // Top 200 lower, start line 400: a rise of 1274.
        {"changeData in the tutorial", true, [](Hero& h) { h.changeData(); }, kTop - 200.0f,
         std::floor(std::sqrt(2.0f * 1274.0f)), std::floor(std::sqrt(2.0f * 1274.0f)),
         0.98f * std::sqrt(2.0f * 1274.0f), 1.0f},
    };
    for (const PhysicsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is set before the hero is made, so that its creation and the call under test
        // both see the same mode.
        app->bInHelp = c.help;
        Hero* hero = addHero(1);
        c.run(*hero);
        EXPECT_FLOAT_EQ(Hero::f_top, c.top);
        EXPECT_FLOAT_EQ(Hero::getTopH(), c.top);
        EXPECT_FLOAT_EQ(hero->getRiseFrames(), c.riseFrames);
        EXPECT_FLOAT_EQ(Hero::f_maxVec, c.maxVec);
        EXPECT_FLOAT_EQ(hero->getVec(), c.vec);
        EXPECT_FLOAT_EQ(hero->getGravity(), c.gravity);
        // This is 100.8 in each row: the depth of the squash depends neither on gravity nor on the
        // tutorial.
        EXPECT_FLOAT_EQ(hero->getSquash(), 1920.0f * 42.0f / 800.0f);
        EXPECT_EQ(hero->getCount(), 0);
        EXPECT_TRUE(hero->isMoveable());
        EXPECT_TRUE(hero->isRotateable());
        hero->removeFromParent();
    }
}

TEST_F(HeroTest, VelocityAndFallSpeed) {
    Hero* hero = addHero(1);
    // The speed of a fall from the top down to this height, negative because it points down:
    // -sqrt(2 * 1 * 800) = -40.
    EXPECT_FLOAT_EQ(hero->getVecByPos(kTop - 800.0f), -40.0f);
    EXPECT_EQ(hero->getVecByPos(kTop), 0.0f);
    EXPECT_EQ(hero->getVecByPos(kTop + 50.0f), 0.0f); // above the top: from rest, no NaN

    // One frame takes gravity off the speed and keeps the old value as the last one: 40 becomes
    // 39.
    hero->setMaxVec();
    hero->updateVec();
    EXPECT_FLOAT_EQ(hero->getLastVec(), 40.0f);
    EXPECT_FLOAT_EQ(hero->getVec(), 39.0f);
    // The extra pull comes off once and at once, 39 - 2.5 = 36.5. The next frame loses 1 again,
    // which shows that the lasting gravity did not change.
    hero->setTempGravity(2.5f);
    EXPECT_FLOAT_EQ(hero->getVec(), 36.5f);
    hero->updateVec();
    EXPECT_FLOAT_EQ(hero->getVec(), 35.5f);
}

// The choice is made at each call, so switching the flag is enough and no hero has to be rebuilt.
TEST_F(HeroTest, StartPointFollowsTheTutorialFlag) {
    EXPECT_EQ(Hero::getStartPos(), Hero::startPos);
    app->bInHelp = true;
    EXPECT_EQ(Hero::getStartPos(), Hero::helpStartPos);
}

// ---- identity ----

TEST_F(HeroTest, NumbersWithoutFramesShowHeroOne) {
    // Frames exist for 1 to 28. The rows take the nearest numbers outside that range, a negative
    // one, one in the middle and the last valid one.
    const struct { int asked, shown; } cases[] = {{0, 1}, {29, 1}, {-3, 1}, {7, 7}, {28, 28}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Hero* hero = Hero::createHeroByIndex(c.asked);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(Hero::getInstance(), hero);
        EXPECT_EQ(hero->getIndex(), c.shown);
        EXPECT_EQ(hero->getBody()->getFrameName(), "hero_" + std::to_string(c.shown) + "_touch_1.png");
        EXPECT_EQ(hero->getContentSize(), engine::Size(playtest::kHeroWidth, playtest::kHeroHeight));
        EXPECT_FLOAT_EQ(hero->getBody()->getScale(), 0.72f);
        EXPECT_EQ(hero->getBody()->getPosition(), engine::Point(40.0f, 50.0f));
    }
}

TEST_F(HeroTest, BuildsStandingWithItsIdleAnimationAndHiddenTrail) {
    // The trail's place depends on the hero: compared with hero 1, hero 13 has it further along x
    // and hero 19 has it higher.
    const struct {
        int hero;
        engine::Point trail;
    } cases[] = {{1, {16.0f, 50.0f}}, {13, {80.0f / 3.0f, 50.0f}}, {19, {16.0f, 60.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hero);
        Hero* hero = addHero(c.hero);
        const std::string idle = "hero_d_" + std::to_string(c.hero) + "_";
        // The first frame puts up the first idle picture. Five more bring the time to 0.1 s, past
        // the change at 0.08 s and short of the next one at 0.16 s.
        frames(1);
        EXPECT_EQ(hero->getBody()->getFrameName(), idle + "0.png");
        frames(5); // 0.08 s per idle frame
        EXPECT_EQ(hero->getBody()->getFrameName(), idle + "1.png");
        engine::Node* trail = hero->getChildByTag(Hero::kTrailTag);
        ASSERT_EQ(trail, hero->getTrail());
        EXPECT_FALSE(trail->isVisible());
        EXPECT_EQ(trail->getOpacity(), 178);
        EXPECT_FLOAT_EQ(trail->getScale(), 0.8f);
        EXPECT_FLOAT_EQ(trail->getPositionX(), c.trail.x);
        EXPECT_FLOAT_EQ(trail->getPositionY(), c.trail.y);
        hero->removeFromParent();
    }
}

TEST_F(HeroTest, ChangeHeroTakesTheOldOneOffTheScene) {
    Hero* first = addHero(3);
    // The scene's reference goes away inside changeHero, so the test holds its own to be able to
    // look at the old hero afterwards.
    first->retain();
    Hero* second = Hero::changeHero(8);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(Hero::getInstance(), second);
    EXPECT_EQ(second->getIndex(), 8);
    EXPECT_EQ(second->getParent(), nullptr); // the caller adds it
    first->release();
}

TEST_F(HeroTest, FirstUseReadsTheStoredHero) {
    // mkdtemp writes the final name into this array, so it has to be a writable buffer and not a
    // pointer to a literal. The settings go to that fresh folder instead of the one in use.
    char pattern[] = "/tmp/skylarken-hero-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    auto& files = engine::FileUtils::getInstance();
    const std::string previous = files.getWritablePath();
    files.setWritablePath(pattern);
    game::UserDefault::saveIntCf(game::SettingsKeys::USER_CURHERO, 12);
    // A hero that already exists would simply be returned. Only without one does getInstance read
    // the stored number.
    Hero::destroyInstance();
    EXPECT_EQ(Hero::getInstance()->getIndex(), 12);
    auto& store = engine::SettingsStore::getInstance();
    // The value is stored together with a digest under a second key, so both are removed. This is
    // flushed while the path still points at the temporary folder.
    store.remove(game::SettingsKeys::USER_CURHERO);
    store.remove(game::UserDefault::digestKey(game::SettingsKeys::USER_CURHERO));
    store.flush();
    files.setWritablePath(previous);
    std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

// ---- bounce ----

TEST_F(HeroTest, BounceRestsFourteenHundredthsThenLaunches) {
    // The rest on the spring lasts 0.14 s, which falls between frame 8 at 0.133 s and frame 9 at
    // 0.15 s. The checks sit on both sides of that edge, so a change of one frame in the timing
    // fails here.
    Hero* hero = addHero(1);
    hero->start();
    const float bodyY = hero->getBody()->getPositionY();
    sounds->effects.clear();

    hero->touchSpring();
    EXPECT_TRUE(app->bInTouch);
    EXPECT_FALSE(hero->isMoveable());
    EXPECT_FALSE(hero->isRotateable());
    frames(7); // 0.117 s: nearly down
    // The squash is 100.8, so by now the body has to be more than 90.7 below its resting height.
    EXPECT_LT(hero->getBody()->getPositionY(), bodyY - 0.9f * hero->getSquash());
    EXPECT_EQ(hero->getBody()->getFrameName(), "hero_1_touch_2.png");
    frames(1); // 0.133 s: on its way up, still resting
    EXPECT_EQ(hero->getBody()->getFrameName(), "hero_1_touch_3.png");
    EXPECT_FALSE(hero->isMoveable());
    frames(1); // 0.15 s: off the spring
    EXPECT_TRUE(hero->isMoveable());
    EXPECT_TRUE(hero->isRotateable());
    // A bounce launches at the full top speed, not at 0.98 of it as the first launch does.
    EXPECT_FLOAT_EQ(hero->getVec(), Hero::f_maxVec);
    EXPECT_FLOAT_EQ(hero->getBody()->getPositionY(), bodyY);
    EXPECT_EQ(hero->getBody()->getFrameName(), "hero_1_move_up.png");
    EXPECT_TRUE(played("Music/snd_tiao.mp3"));
    frames(30); // the cut touch frames never come back over the up picture
    EXPECT_EQ(hero->getBody()->getFrameName(), "hero_1_move_up.png");
    // The spring clears the flag, not the hero.
    EXPECT_TRUE(app->bInTouch);
}

TEST_F(HeroTest, TutorialPostsPlayableOnTheBounceAfterTheThirdCrossing) {
    struct Counter : engine::Ref {
        int posts = 0;
    };
    engine::RefPtr<Counter> counter(new Counter());
    // The new object starts with a reference of its own. Giving it up leaves the RefPtr as the
    // only owner.
    counter->release();
    engine::NotificationCenter::getInstance()->addObserver(
        counter.get(), [c = counter.get()](engine::Ref*) { ++c->posts; }, game::notify::kHelpPlayable);

    // Only a count of exactly three posts, and only in the tutorial: two is too few, four is past
    // it, and three in a normal round does nothing.
    const struct {
        bool help;
        int crossings;
        int posts;
    } cases[] = {{true, 2, 0}, {true, 3, 1}, {true, 4, 0}, {false, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.crossings) + (c.help ? " in the tutorial" : " in a round"));
        counter->posts = 0;
        app->bInHelp = c.help;
        Hero* hero = playing(1);
        // showCircleFrame is called directly, so no bounce is needed between crossings. 25 frames
        // cover the 22 that a crossing lasts, and each one is counted before the next begins.
        for (int i = 0; i < c.crossings; ++i) {
            hero->showCircleFrame();
            frames(25);
        }
        ASSERT_EQ(hero->getCount(), c.crossings);
        hero->touchSpring();
        frames(10);
        hero->touchSpring(); // a second bounce at the same count posts again
        frames(10);
        EXPECT_EQ(counter->posts, 2 * c.posts);
        hero->removeFromParent();
    }
    engine::NotificationCenter::getInstance()->removeObserver(counter.get(), game::notify::kHelpPlayable);
}

// ---- crossing ----

// Frame by frame at 60 frames per second, from the touch: 0.10 s ends in frame 6, 0.18 s in frame 11,
// 0.24 s in frame 15, 0.36 s in frame 22.
constexpr int kHitOpens = 6, kHitCloses = 11, kCoinCloses = 15, kCrossEnds = 22;

// The kind is more than a label: the window test compares it with "still" to decide whether the
// body has to turn.
struct CrossCase {
    int hero;
    const char* kind;
};
const CrossCase kCrossCases[] = {{1, "turning"},
                                 {15, "still"},
                                 {27, "still"},
                                 {5, "spinning"},
                                 {13, "spinning, 2 frames"},
                                 {19, "spinning, 3 frames"}};

// Steps through one crossing per kind of hero and checks both windows on each frame. Hits count
// from frame 6 up to 10 and coins from 11 up to 14, so the two never overlap, and the crossing
// ends on frame 22 whichever way the hero is drawn.
TEST_F(HeroTest, CrossingWindowsAndLengthForEveryKindOfHero) {
    for (const CrossCase& c : kCrossCases) {
        SCOPED_TRACE(std::string("hero ") + std::to_string(c.hero) + " " + c.kind);
        Hero* hero = playing(c.hero);
        hero->setPositionY(Hero::startPos.y + 300.0f);
        // Set by hand, so that finding it false later proves that the end of the crossing cleared
        // it.
        app->bCrossing = true;
        sounds->effects.clear();
        hero->showCircleFrame();
        EXPECT_TRUE(played("Music/snd_cross.mp3"));
        EXPECT_TRUE(hero->isCrossing());
        EXPECT_FALSE(hero->isRotateable());
        EXPECT_FALSE(hero->isMoveable());
        EXPECT_TRUE(hero->getTrail()->isVisible());

        std::vector<std::string> bodyFrames;
        float maxTurn = 0.0f;
        // Keeps the first frame on which the crossing is over; -1 would mean that it never ended
        // within the 30 frames.
        int ended = -1;
        for (int frame = 1; frame <= 30; ++frame) {
            frames(1);
            EXPECT_EQ(hero->isCheckable(), frame >= kHitOpens && frame < kHitCloses) << "frame " << frame;
            EXPECT_EQ(hero->isCoinAble(), frame >= kHitCloses && frame < kCoinCloses) << "frame " << frame;
            EXPECT_FALSE(hero->isRotateable()) << "frame " << frame; // no second crossing before a bounce
            if (hero->isCrossing()) {
                bodyFrames.push_back(hero->getBody()->getFrameName());
                maxTurn = std::max(maxTurn, hero->getBody()->getRotation());
            } else if (ended < 0) {
                ended = frame;
            }
        }
        EXPECT_EQ(ended, kCrossEnds);
        EXPECT_EQ(hero->getCount(), 1);
        EXPECT_TRUE(hero->isMoveable());
        EXPECT_FALSE(app->bCrossing);
        EXPECT_FALSE(hero->getTrail()->isVisible());
        EXPECT_EQ(hero->getTrail()->getOpacity(), 178);
        EXPECT_EQ(hero->getBody()->getRotation(), 0.0f);
        EXPECT_EQ(hero->getBody()->getFrameName(), "hero_" + std::to_string(c.hero) + "_move_down.png");
        // After a crossing the hero falls as if it had dropped from the top to its present height,
        // whatever its speed was before.
        EXPECT_FLOAT_EQ(hero->getVec(), hero->getVecByPos(hero->getPositionY()));

        const std::string prefix = "hero_" + std::to_string(c.hero) + "_circle";
        // These heroes spin by changing pictures, so the node itself must not rotate. The others
        // keep a single picture, and either turn the node or hold it still.
        if (game::CommFunc::isRotateAnim(c.hero)) {
            EXPECT_EQ(maxTurn, 0.0f);
            EXPECT_EQ(bodyFrames.front(), prefix + "_1.png");
            EXPECT_NE(std::find(bodyFrames.begin(), bodyFrames.end(), prefix + "_2.png"), bodyFrames.end());
        } else {
            for (const std::string& f : bodyFrames)
                EXPECT_EQ(f, prefix + ".png");
            if (std::string(c.kind) == "still") {
                EXPECT_EQ(maxTurn, 0.0f);
            } else {
                EXPECT_GT(maxTurn, 300.0f); // two full turns, so past one at some point
            }
        }
        hero->removeFromParent();
    }
}

TEST_F(HeroTest, CrossingAtTheTopFallsFromRest) {
    Hero* hero = playing(1);
    // Five above the top there is no fall height to take a root of, so the speed has to come out
    // as 0.
    hero->setPositionY(kTop + 5.0f);
    hero->showCircleFrame();
    frames(kCrossEnds);
    EXPECT_FALSE(hero->isCrossing());
    EXPECT_EQ(hero->getVec(), 0.0f);
}

TEST_F(HeroTest, DeathDuringACrossingIsNotCounted) {
    for (const CrossCase& c : kCrossCases) {
        SCOPED_TRACE(std::string("hero ") + std::to_string(c.hero) + " " + c.kind);
        Hero* hero = playing(c.hero);
        app->bCrossing = true;
        app->bDie = false;
        hero->showCircleFrame();
        // Frame 7 is inside the hit window, so the hero dies in the middle of a crossing that has
        // been neither ended nor counted.
        frames(kHitOpens + 1);
        ASSERT_TRUE(hero->isCheckable());
        hero->setDie();
        EXPECT_TRUE(app->bDie);
        sounds->effects.clear();
        hero->showDie();
        EXPECT_FALSE(app->bCrossing);
        EXPECT_TRUE(played("Music/snd_die.mp3"));
        EXPECT_FALSE(hero->getTrail()->isVisible());
        EXPECT_EQ(hero->getBody()->getRotation(), 0.0f);

        app->bCrossing = true; // the pending end of the crossing still clears it
        // Long enough for the crossing to have run to its end had the hero lived. The count must
        // stay 0 and the flags of a dead hero must hold.
        frames(kCrossEnds);
        EXPECT_EQ(hero->getCount(), 0);
        EXPECT_TRUE(hero->isDie());
        EXPECT_FALSE(hero->isMoveable());
        EXPECT_FALSE(hero->isRotateable());
        EXPECT_FALSE(hero->getTrail()->isVisible());
        const std::string lose = "hero_" + std::to_string(c.hero) + "_lose_";
        const std::string shown = hero->getBody()->getFrameName();
        EXPECT_TRUE(shown == lose + "1.png" || shown == lose + "2.png") << shown;
        // Spinning heroes end their crossing on the hero itself; the others' end was stopped with the body.
        EXPECT_EQ(app->bCrossing, !game::CommFunc::isRotateAnim(c.hero));

        // 22 + 20 frames make 0.7 s since showDie, past the 0.5 s wait.
        frames(20); // 0.5 s after showDie: the burst
        engine::Node* burst = hero->getChildByTag(Hero::kDieSpriteTag);
        ASSERT_NE(burst, nullptr);
        EXPECT_FLOAT_EQ(burst->getScale(), 1.5f);
        EXPECT_EQ(burst->getPosition(), hero->getBody()->getPosition());
        EXPECT_NE(hero->getChildByTag(Hero::kDieParticleTag), nullptr);
        frames(8);
        EXPECT_EQ(hero->getBody()->getOpacity(), 0);
        frames(20); // particles after 0.4 s
        EXPECT_EQ(hero->getChildByTag(Hero::kDieParticleTag), nullptr);
        frames(12); // the picture after its five 0.1 s frames
        EXPECT_EQ(hero->getChildByTag(Hero::kDieSpriteTag), nullptr);

        hero->reset();
        EXPECT_FALSE(hero->isDie());
        EXPECT_EQ(hero->getBody()->getOpacity(), 255);
        EXPECT_EQ(hero->getBody()->getFrameName(), "hero_" + std::to_string(c.hero) + "_touch_1.png");
        EXPECT_EQ(hero->getPosition(), Hero::startPos);
        hero->removeFromParent();
    }
}

TEST_F(HeroTest, ResetClearsABurstStillPlaying) {
    Hero* hero = playing(1);
    hero->setDie();
    hero->showDie();
    // 35 frames are 0.58 s, just after the burst appears at 0.5 s, so its nodes and fading are
    // still under way.
    frames(35);
    ASSERT_NE(hero->getChildByTag(Hero::kDieSpriteTag), nullptr);
    hero->reset();
    EXPECT_EQ(hero->getChildByTag(Hero::kDieSpriteTag), nullptr);
    EXPECT_EQ(hero->getChildByTag(Hero::kDieParticleTag), nullptr);
    // A full second more, in which any leftover step of the death would hide the body or change
    // its picture.
    frames(60);
    EXPECT_EQ(hero->getBody()->getOpacity(), 255);
    EXPECT_EQ(hero->getBody()->getFrameName(), "hero_1_touch_1.png");
}

TEST_F(HeroTest, EndAllAnimStopsTheCrossing) {
    Hero* hero = playing(5);
    hero->showCircleFrame();
    // Frame 8 lies inside the hit window, which is why the hero is still checkable after
    // everything has stopped.
    frames(8);
    hero->endAllAnim();
    frames(30);
    EXPECT_TRUE(hero->isCheckable()); // frozen where it was
    EXPECT_EQ(hero->getCount(), 0);
    EXPECT_FALSE(hero->getTrail()->isVisible());
    EXPECT_EQ(hero->getBody()->getRotation(), 0.0f);
}

// Every hero plays its bounce, crossing and death from the shipped sheets without a missing frame.
class ShippedHeroTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        // Frames loaded earlier are thrown out first, or one of them could hide a name that the
        // shipped sheets lack.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        auto& cache = engine::SpriteFrameCache::getInstance();
        for (int n = 1; n <= 28; ++n)
            ASSERT_TRUE(cache.addSpriteFramesWithFile("hero/hero_" + std::to_string(n) + ".plist"));
        for (const char* sheet :
             {"hero/hero_d.plist", "hero/hero_d2.plist", "hero/hero_d3.plist", "hero/hero_d4.plist",
              "hero/hero_d5.plist", "hero/fail.plist", "hero/move_anim.plist"})
            ASSERT_TRUE(cache.addSpriteFramesWithFile(sheet)) << sheet;
    }
};

// The idle sheet shows from the frame after the hero is made: a worker decodes it meanwhile, so that frame
// does not decode it itself.
TEST_F(ShippedHeroTest, ANewHeroHasItsIdleSheetDecodedAhead) {
    engine::DecodeQueue& queue = engine::DecodeQueue::getInstance();
    for (const int n : {1, 19}) {
        addHero(n);
        // No frame runs between making the hero and this wait, so a decoded texture can only be
        // the work of the queue.
        queue.waitUntilIdle();
        const engine::SpriteFrame* idle = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(
            "hero_d_" + std::to_string(n) + "_0.png");
        ASSERT_NE(idle, nullptr) << n;
        EXPECT_TRUE(idle->getTexture()->isDecodedAhead()) << n;
    }
}

TEST_F(ShippedHeroTest, EveryHeroHasEveryFrameItNames) {
    std::vector<std::string> lines;
    // Collects whatever is logged during the run, since a missing frame is reported there. The
    // sink refers to the local vector and is put back before that vector goes; an early return in
    // between would leave it dangling.
    auto previous = engine::Log::setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    for (int n = 1; n <= 28; ++n) {
        Hero* hero = addHero(n);
        EXPECT_EQ(hero->getIndex(), n);
        frames(1);
        hero->start();
        hero->touchSpring();
        frames(10);
        hero->showCircleFrame();
        frames(25);
        // A crossing uses up the right to cross until the next bounce, so the game's order of
        // bounce and crossing is kept.
        hero->touchSpring();
        frames(10);
        hero->showCircleFrame();
        frames(8);
        hero->setDie();
        hero->showDie();
        frames(70);
        // The first crossing ran its 25 frames and counts. The second was cut short by death after
        // 8 and does not.
        EXPECT_EQ(hero->getCount(), 1);
        hero->removeFromParent();
    }
    engine::Log::setSink(previous);
    for (const std::string& line : lines)
        ADD_FAILURE() << line;
}

} // namespace
