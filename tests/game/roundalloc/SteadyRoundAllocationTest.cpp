// Heap allocations per frame in a running round, counted by a replacement of malloc and its family
// (tests/support/AllocationCounter, so this suite is a program of its own; SKYLARKEN_ALLOCATION_TRACE=1
// prints where a measured frame allocates). What a round runs is
// built once and run again: the hero's and the springs' actions, the crossing's scroll, the walls' coins,
// motions and particles, the scheduler's entries, the touches; the score's text is laid out into kept
// buffers and the settings snapshot handed to the writer in a kept buffer.

#include "engine/io/HttpClient.h"
#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/render/DecodeQueue.h"
#include "game/play/GameBgLayer.h"
#include "game/progress/ResultLayer.h"
#include "tests/game/play/GameSceneFixture.h"
#include "tests/support/AllocationCounter.h"

#include <SDL.h>
#include <cstdlib>
#include <malloc.h>

namespace scenetest {
namespace {

// The counter sees every allocation function, so a zero below means nothing was allocated: operator new
// and each of the C library's, called directly (their blocks kept in a volatile, which no compiler may
// leave out).
void* volatile kept = nullptr;
TEST(AllocationCounterTest, CountsEveryAllocationFunction) {
    struct Row {
        const char* name;
        void* (*allocate)();
        void (*release)(void*);
    };
    const auto freeIt = [](void* block) { std::free(block); };
    const Row rows[] = {
        {"operator new", [] { return ::operator new(16); }, [](void* block) { ::operator delete(block); }},
        {"malloc", [] { return std::malloc(16); }, freeIt},
        {"calloc", [] { return std::calloc(4, 4); }, freeIt},
        {"realloc", [] { return std::realloc(nullptr, 16); }, freeIt},
        {"posix_memalign",
         [] {
             void* block = nullptr;
             return posix_memalign(&block, 64, 16) == 0 ? block : nullptr;
         },
         freeIt},
        {"aligned_alloc", [] { return std::aligned_alloc(64, 64); }, freeIt},
        {"memalign", [] { return memalign(64, 16); }, freeIt},
        {"valloc", [] { return valloc(16); }, freeIt},
    };
    for (const Row& row : rows) {
        const long before = testsupport::threadAllocationCount();
        const long allBefore = testsupport::allocationCount();
        kept = row.allocate();
        EXPECT_EQ(testsupport::threadAllocationCount() - before, 1) << row.name;
        EXPECT_EQ(testsupport::allocationCount() - allBefore, 1) << row.name;
        ASSERT_NE(kept, nullptr) << row.name;
        row.release(kept);
    }
}

TEST_F(GameSceneTest, FramesOfFlightAllocateNothing) {
    startNormalRound();
    waitForRound();
    game::Hero* hero = game::Hero::getInstance();
    // A few crossings first, so walls and springs have scrolled and been recycled; then no more taps:
    // the hero bounces on its spring until it wears out and falls.
    ASSERT_TRUE(
        playWhile([&] { return scene->isRoundRunning() && (hero->getCount() < 3 || hero->isCrossing()); },
                  "the third crossing"));
    ASSERT_TRUE(scene->isRoundRunning());
    long steadyFrames = 0, steadyAllocations = 0;
    long quiet = 0; // frames since the last event
    float lastVec = hero->getVec();
    for (int frame = 0; scene->isRoundRunning(); ++frame) {
        ASSERT_LT(frame, kRoundFrames) << "the worn-out spring has not let the hero fall";
        // Only the frame thread's: the settings writer, the HTTP worker and the decoders allocate on
        // threads of their own whenever the machine lets them run. Pictures decoded in the background are
        // done first, so that when a decode ends (which frame takes its pixels) does not depend on the load.
        engine::DecodeQueue::getInstance().waitUntilIdle();
        const long before = testsupport::threadAllocationCount();
        director->step(kFrame);
        const long made = testsupport::threadAllocationCount() - before;
        // A bounce and the highest point (a new picture) are events; the scroll and recycling steps of the
        // last crossing end within 30 frames of it.
        const bool top = (lastVec > 0) != (hero->getVec() > 0);
        const bool event = top || !hero->isMoveable();
        lastVec = hero->getVec();
        quiet = event ? 0 : quiet + 1;
        if (quiet > 30) {
            ++steadyFrames;
            steadyAllocations += made;
            EXPECT_EQ(made, 0) << "at height " << hero->getPositionY();
        }
    }
    EXPECT_GT(steadyFrames, 30);
    EXPECT_EQ(steadyAllocations, 0);
}

// A round played by taps: every frame from half a second after a crossing's tap to the next tap allocates
// nothing, the bounces on the springs (landing, squash, take-off) and the hero's turn at the top
// included. What a crossing sets off in its first 30 frames (the scroll, the recycled wall and spring,
// the score shown and saved, a coin's particles) is left out.
TEST_F(GameSceneTest, BouncesBetweenCrossingsAllocateNothing) {
    startNormalRound();
    waitForRound();
    game::Hero* hero = game::Hero::getInstance();
    long sinceTap = 0, checked = 0, bounceFrames = 0;
    for (int frame = 0; scene->isRoundRunning() && hero->getCount() < 12; ++frame) {
        ASSERT_LT(frame, kRoundFrames) << "twelve crossings have not come";
        const auto at = player.decide();
        const bool onSpring = !hero->isMoveable() && !hero->isCrossing();
        engine::DecodeQueue::getInstance().waitUntilIdle();
        const long before = testsupport::threadAllocationCount();
        if (at)
            tapAt(*at);
        else
            director->step(kFrame);
        const long made = testsupport::threadAllocationCount() - before;
        sinceTap = at ? 0 : sinceTap + 1;
        // The first crossing and bounce build what later ones run again.
        if (sinceTap <= 30 || hero->getCount() < 2 || !scene->isRoundRunning()) continue;
        ++checked;
        if (onSpring || !hero->isMoveable()) ++bounceFrames;
        EXPECT_EQ(made, 0) << "crossing " << hero->getCount() << ", frame " << sinceTap
                           << " after the tap, height " << hero->getPositionY()
                           << (onSpring ? ", on the spring" : "");
    }
    EXPECT_EQ(hero->getCount(), 12);
    EXPECT_GT(checked, 200);
    EXPECT_GT(bounceFrames, 20);
}

// The same scene drawn (parameter true) by the software renderer the headless program draws with, at full
// size, with text. A drawn round is measured after two others, its pictures decoded and handed to the
// renderer beforehand as the program does in the background: making a texture (or its mirrored copy) is a
// picture's loading, once, not a frame's work.
class DrawnRoundTest : public GameSceneTest, public ::testing::WithParamInterface<bool> {
public:
    void SetUp() override {
        GameSceneTest::SetUp();
        if (!GetParam()) return;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        engine::SdlOffscreenRenderer::install();
        engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
        renderer = engine::SdlRenderer::createOffscreen(1080, 1920);
        ASSERT_NE(renderer, nullptr);
        director->setFrameSize(renderer->getOutputSize());
        director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
        director->setRenderer(renderer.get());
    }
    void TearDown() override {
        director->setRenderer(nullptr);
        GameSceneTest::TearDown();
        renderer.reset();
        engine::TextRasterizer::setInstance(nullptr);
        engine::OffscreenRenderer::setFactory(nullptr);
    }
    // Plays the round out and looks at the result screen for three seconds (its entrance and what the
    // round's end runs after it), drawing one frame in four: enough to have drawn every picture they show,
    // in every way they show it. Then replays as the player's tap on replay does; the pictures the new
    // round and its result screen need are decoded and handed to the renderer first, as a drawn program
    // has them by its later rounds (the undrawn frames here prefetched nothing).
    void warmUpRound() {
        const int theme = app->iThemeIndex;
        int n = 0;
        const auto step = [&] {
            director->setRenderer(n++ % 4 == 0 ? renderer.get() : nullptr);
            playFrame();
        };
        while (scene->isRoundRunning() && n < kRoundFrames)
            step();
        ASSERT_FALSE(scene->isRoundRunning());
        for (int i = 0; i < 600 && !scene->getChildByTag(game::GameScene::kResultLayerTag); ++i)
            step();
        ASSERT_TRUE(scene->getChildByTag(game::GameScene::kResultLayerTag));
        for (int i = 0; i < 180; ++i)
            step();
        director->setRenderer(renderer.get());
        // The same theme again: the game draws one as the result screen comes up.
        app->iThemeIndex = theme;
        post("game_replay");
        waitForRound();
        game::ResultLayer::preloadPictures();
        engine::DecodeQueue::getInstance().waitUntilIdle();
        for (int i = 0; i < 256; ++i)
            engine::TextureCache::getInstance().prepareDecoded(*renderer);
    }

    std::unique_ptr<engine::SdlRenderer> renderer;
};

// A whole round played by taps, from its first frame to the result screen: the taps (crossings and their
// scroll), the coins taken (particles, sound, the coin count shown and saved), the score shown and saved,
// the bounces, the springs wearing out, the hero's fall and his death (the burst and its particles). Left
// out: the game over itself, the one frame that ends the round (it reads the task table and saves the
// round's progress), and the frame that builds the result screen.
TEST_P(DrawnRoundTest, EveryFrameOfARoundAllocatesNothing) {
    // The menu's requests to a server this test has none of: their replies would come in mid-round.
    engine::HttpClient::getInstance().cancelAll();
    startNormalRound();
    waitForRound();
    // Two rounds: the hero's mirrored pictures and the second theme's are made in the second.
    if (GetParam()) {
        warmUpRound();
        warmUpRound();
    }
    game::Hero* hero = game::Hero::getInstance();
    enum Kind { kTap, kCoin, kScore, kBounce, kFlight, kDeath, kKinds };
    const char* names[kKinds] = {"tap", "coin", "score", "bounce", "flight", "death"};
    long seen[kKinds] = {}, made[kKinds] = {};
    long gameOvers = 0;
    int coinsBefore = stored(game::SettingsKeys::USERDATA_BIAONUM);
    for (int frame = 0; frame < 60 * 600; ++frame) {
        const bool running = scene->isRoundRunning();
        // Twelve crossings, then no more taps: the hero bounces until his spring wears out and falls.
        const auto at = running && hero->getCount() < 12 ? player.decide() : std::nullopt;
        const int score = hero->getCount();
        const bool onSpring = !hero->isMoveable() && !hero->isCrossing();
        const long before = testsupport::threadAllocationCount();
        {
            const testsupport::AllocationTrace trace;
            if (at)
                tapAt(*at);
            else
                director->step(kFrame);
        }
        const long count = testsupport::threadAllocationCount() - before;
        if (scene->getChildByTag(game::GameScene::kResultLayerTag)) break;
        if (running && !scene->isRoundRunning()) {
            ++gameOvers;
            continue;
        }
        const int coins = stored(game::SettingsKeys::USERDATA_BIAONUM);
        const Kind kind = !running                    ? kDeath
                          : at                        ? kTap
                          : coins != coinsBefore      ? kCoin
                          : hero->getCount() != score ? kScore
                          : onSpring                  ? kBounce
                                                      : kFlight;
        coinsBefore = coins;
        ++seen[kind];
        made[kind] += count;
        EXPECT_EQ(count, 0) << names[kind] << " frame " << frame << ", crossing " << hero->getCount();
    }
    ASSERT_TRUE(scene->getChildByTag(game::GameScene::kResultLayerTag));
    EXPECT_EQ(gameOvers, 1);
    for (int k = 0; k < kKinds; ++k) {
        EXPECT_GT(seen[k], 0) << names[k];
        EXPECT_EQ(made[k], 0) << made[k] << " allocations in " << seen[k] << " " << names[k] << " frames";
    }
}

// The forced tutorial, from its first frame into the round it leads to: the hero crossing by itself, the
// hand pointing each time it comes up, the tap on the help's start button, then the round's first ten
// seconds (or until the hero, untapped, falls). The tap's frame, which takes the tutorial's bars and
// springs down and puts the round's walls and springs up, allocates nothing either: what it shows was
// built with the scene and is shown again.
TEST_F(GameSceneTest, TutorialFramesAllocateNothing) {
    engine::HttpClient::getInstance().cancelAll();
    app->bInHelp = true;
    app->iHelpFrom = 1;
    app->bInMain = false;
    post("notifa_game_play");
    game::GameBgLayer* field = scene->getBgLayer();
    const engine::Node* hand = scene->getChildByTag(game::GameScene::kHandTag);
    const auto measured = [&](auto&& frameStep) {
        const long before = testsupport::threadAllocationCount();
        {
            const testsupport::AllocationTrace trace;
            frameStep();
        }
        return testsupport::threadAllocationCount() - before;
    };
    int shows = 0;
    bool shown = false;
    long helpFrames = 0;
    for (; !field->isHelpPlayable(); ++helpFrames) {
        ASSERT_LT(helpFrames, kRoundFrames) << "the tutorial has not become playable";
        EXPECT_EQ(measured([&] { director->step(kFrame); }), 0) << "tutorial frame " << helpFrames;
        shows += hand->isVisible() && !shown ? 1 : 0;
        shown = hand->isVisible();
    }
    EXPECT_GE(shows, 3) << "the hand came up again";
    const engine::Node* start = field->getChildByTag(game::GameBgLayer::kHelpMenuTag)
                                    ->getChildByTag(game::GameBgLayer::kHelpStartTag);
    EXPECT_EQ(measured([&] { tapAt(start->getParent()->convertToWorldSpace(start->getPosition())); }), 0)
        << "the tap that leaves the tutorial";
    ASSERT_FALSE(app->bInHelp);
    ASSERT_TRUE(scene->isRoundRunning());
    int roundFrames = 0;
    for (; roundFrames < 600; ++roundFrames) {
        const long made = measured([&] { director->step(kFrame); });
        if (!scene->isRoundRunning()) break; // the frame that ends the round
        EXPECT_EQ(made, 0) << "round frame " << roundFrames << " after the tutorial";
    }
    EXPECT_GT(roundFrames, 120);
}

INSTANTIATE_TEST_SUITE_P(Drawing, DrawnRoundTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? "drawn" : "undrawn";
                         });

} // namespace
} // namespace scenetest
