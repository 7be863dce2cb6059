// The game as the desktop program runs it, in process, with the automatic player tapping: the frames of
// whole rounds (logic only, and drawn by the headless software renderer at a render scale in percent,
// with the draw calls per frame), whole rounds per second without drawing, and the player's scores over 100
// seeded rounds (median, spread, and the share past the last speed step at 56 crossings). The drawn session
// as the program plays it is BotSession's.

#include "desktop/AutoPlayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Language.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/render/DecodeQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/GameApplication.h"
#include "game/app/LoggingAnalytics.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/Hero.h"
#include "game/play/GameScene.h"
#include "tests/support/AllocationCounter.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game scene after a start-up, the tutorial already seen, in a running round; renderScale 0 draws
// nothing.
class Game {
public:
    explicit Game(float renderScale) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        engine::SdlImageCodec::install();
        engine::SdlOffscreenRenderer::install();
        engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
        engine::AudioEngine::setInstance(std::make_unique<engine::SilentAudioEngine>());
        engine::Log::setSink([](std::string_view) {});
        char pattern[] = "/tmp/skylarken-bench-XXXXXX";
        dir_ = mkdtemp(pattern);
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets");
        files.setWritablePath(dir_);
        engine::Language::setOverride("en");
        engine::Random::seed(1);

        engine::Director* director = engine::Director::getInstance();
        if (renderScale > 0) {
            renderer = engine::SdlRenderer::createOffscreen(static_cast<int>(1080 * renderScale),
                                                            static_cast<int>(1920 * renderScale));
            renderer->setTextureScale(renderScale);
            director->setFrameSize(renderer->getOutputSize());
        }
        director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
        director->setRenderer(renderer.get());
        app_ = std::make_unique<game::GameApplication>(analytics_, "", "");
        app_->initSys();
        game::UserDefault::saveBoolCf(game::SettingsKeys::TAG_NEED_HELP, false);
        director->runWithScene(game::GameScene::scene());
        director->step(0.0f);
        scene = game::GameScene::current();
        app_->bInHelp = false;
        engine::NotificationCenter::getInstance()->postNotification("notifa_game_play");
        while (!scene->isRoundRunning())
            director->step(kFrame);
    }
    ~Game() {
        engine::Director::destroyInstance();
        game::Hero::destroyInstance();
        engine::NotificationCenter::destroyInstance();
        engine::AutoreleasePool::defaultPool().clear();
        app_.reset();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::AudioEngine::setInstance(nullptr);
        engine::TextRasterizer::setInstance(nullptr);
        engine::OffscreenRenderer::setFactory(nullptr);
        renderer.reset();
        engine::Log::setSink({});
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // One frame, with the player's tap if it makes one (down before the frame, up after it).
    void frame() {
        engine::Director* director = engine::Director::getInstance();
        if (auto at = player_.decide()) {
            director->getTouchDispatcher()->touchBegan(1, *at);
            director->step(kFrame);
            director->getTouchDispatcher()->touchEnded(1, *at);
        } else {
            director->step(kFrame);
        }
    }
    // Plays the round out, waits for the result screen, then replays as the player's tap on replay does;
    // a seed given here decides the new round: its course and its theme (which the game drew from the
    // random source as the last result came up, so it would follow from the round before).
    void replay(std::optional<std::uint32_t> seed = std::nullopt) {
        while (scene->isRoundRunning())
            frame();
        while (!scene->getChildByTag(game::GameScene::kResultLayerTag))
            engine::Director::getInstance()->step(kFrame);
        if (seed) {
            engine::Random::seed(*seed);
            app_->iThemeIndex = static_cast<int>(*seed % 4) + 1;
        }
        engine::NotificationCenter::getInstance()->postNotification("game_replay");
    }
    int score() const { return game::Hero::getInstance()->getCount(); }
    // Waits until the background decoding has finished and every picture decoded ahead is handed to the
    // renderer (one a call, fewer than 256 pictures), so measured frames draw only.
    void settleDecoding() {
        if (!renderer) return;
        engine::DecodeQueue::getInstance().waitUntilIdle();
        for (int i = 0; i < 256; ++i)
            engine::TextureCache::getInstance().prepareDecoded(*renderer);
    }
    // Frames are drawn only while this is on (and a renderer exists).
    void drawing(bool on) { engine::Director::getInstance()->setRenderer(on ? renderer.get() : nullptr); }

    // The current round played out by the player: the frames (counted from its start) at which it tapped,
    // and the hero's height after each frame.
    struct Recording {
        std::vector<long> taps;
        std::vector<float> heights;
    };
    Recording recordRound() {
        Recording recording;
        for (long n = 0; scene->isRoundRunning(); ++n) {
            if (auto at = player_.decide()) {
                recording.taps.push_back(n);
                tap(*at);
            } else {
                engine::Director::getInstance()->step(kFrame);
            }
            recording.heights.push_back(game::Hero::getInstance()->getPositionY());
        }
        return recording;
    }
    static void tap(engine::Point at) {
        engine::Director* director = engine::Director::getInstance();
        director->getTouchDispatcher()->touchBegan(1, at);
        director->step(kFrame);
        director->getTouchDispatcher()->touchEnded(1, at);
    }

    std::unique_ptr<engine::SdlRenderer> renderer;
    game::GameScene* scene = nullptr;

private:
    std::string dir_;
    game::LoggingAnalytics analytics_;
    std::unique_ptr<game::GameApplication> app_;
    desktop::AutoPlayer player_;
};

// The goals of a round's frames: drawn, p99 under 4 ms and none over a 60 Hz display's 16.7 ms; the
// logic alone within 1/5,000 of a frame (undrawn rounds 5,000 times as fast as a person sees them).
constexpr double kDrawnP99GoalMs = 4.0;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kLogicGoalUs = 1e6 / 60.0 / 5000.0;
// A measured round has at least this many crossings, so every speed step up to it is in the figures.
constexpr int kLeastCrossings = 30;

// Whole rounds, each frame timed: the player's taps of a first round (seed 11, 53 crossings) are recorded
// and replayed, so the frames measured are the game's alone. Drawn (render scale in percent), one round
// after one drawn to make its pictures' copies; undrawn (0), 20 rounds. Frame times' mean, p99 and
// slowest, each also as a share of its goal (..._of_goal: below 1 holds), and the frames' heap
// allocations; run with its 7 repetitions and read the medians. frames_off_record counts the frames at which
// the hero stood elsewhere than in the recorded round, or the round had ended or not yet: 0 when the replay
// is the same round, drawn or not.
void RoundFrame(benchmark::State& state) {
    const bool drawn = state.range(0) > 0;
    Game game(static_cast<float>(state.range(0)) / 100.0f);
    constexpr std::uint32_t kSeed = 11;
    game.drawing(false);
    game.replay(kSeed);
    const Game::Recording recording = game.recordRound();
    const std::vector<long>& taps = recording.taps;
    const int recorded = game.score();
    if (recorded < kLeastCrossings) {
        state.SkipWithError("the recorded round is too short");
        return;
    }
    // Plays the recorded round again from its seed; the frame times when timed.
    std::vector<double> times;
    double drawCalls = 0;
    long offRecord = 0, crossings = 0, rounds = 0;
    long allocations = 0, framesAllocating = 0;
    const auto playRound = [&](bool timed) {
        game.drawing(false);
        game.replay(kSeed);
        game.settleDecoding();
        game.drawing(true);
        std::size_t next = 0;
        long roundFrame = 0;
        while (game.scene->isRoundRunning()) {
            const long allocatedBefore = testsupport::threadAllocationCount();
            const auto start = std::chrono::steady_clock::now();
            {
                // SKYLARKEN_ALLOCATION_TRACE=1 shows where a frame allocates.
                const testsupport::AllocationTrace trace;
                // A tap takes its frame, as the driver's tap does.
                if (next < taps.size() && taps[next] == roundFrame) {
                    Game::tap({540.0f, 960.0f});
                    ++next;
                } else {
                    engine::Director::getInstance()->step(kFrame);
                }
            }
            const auto end = std::chrono::steady_clock::now();
            const long allocated = testsupport::threadAllocationCount() - allocatedBefore;
            if (!timed) continue;
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            // The frame that ends the round may allocate (it saves the round's progress).
            if (game.scene->isRoundRunning()) {
                allocations += allocated;
                framesAllocating += allocated > 0 ? 1 : 0;
            }
            if (static_cast<std::size_t>(roundFrame) >= recording.heights.size() ||
                game::Hero::getInstance()->getPositionY() != recording.heights[roundFrame])
                ++offRecord;
            ++roundFrame;
            if (game.renderer) drawCalls += game.renderer->getDrawCallCount();
        }
        if (!timed) return;
        // A round that ends sooner or later than the recorded one is off by the frames between.
        offRecord += std::labs(roundFrame - static_cast<long>(recording.heights.size()));
        crossings += game.score();
        ++rounds;
    };
    double mean = 0;
    for (auto _ : state) {
        if (drawn) playRound(false);
        for (int round = 0; round < (drawn ? 1 : 20); ++round)
            playRound(true);
        double total = 0;
        for (double t : times)
            total += t;
        mean = total / static_cast<double>(times.size());
        // The time shown is the mean frame's.
        state.SetIterationTime(mean / 1000.0);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
    const double slowest = sorted.back();
    if (drawn) {
        state.counters["frame_ms_mean"] = mean;
        state.counters["frame_ms_p99"] = p99;
        state.counters["frame_ms_max"] = slowest;
        state.counters["frame_ms_mean_of_goal"] = mean / kDrawnP99GoalMs;
        state.counters["frame_ms_p99_of_goal"] = p99 / kDrawnP99GoalMs;
        state.counters["frame_ms_max_of_goal"] = slowest / kFrameBudgetMs;
        state.counters["draw_calls_per_frame"] = drawCalls / static_cast<double>(times.size());
    } else {
        state.counters["frame_us_mean"] = mean * 1000.0;
        state.counters["frame_us_p99"] = p99 * 1000.0;
        state.counters["frame_us_max"] = slowest * 1000.0;
        state.counters["frame_us_mean_of_goal"] = mean * 1000.0 / kLogicGoalUs;
        state.counters["frame_us_p99_of_goal"] = p99 * 1000.0 / kLogicGoalUs;
    }
    state.counters["frames"] = static_cast<double>(times.size());
    // Heap allocations (malloc and its family) of the round's frames on the frame thread, its last left
    // out; the goal is none.
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(times.size());
    state.counters["frames_allocating"] = static_cast<double>(framesAllocating);
    state.counters["recorded_taps"] = static_cast<double>(taps.size());
    state.counters["recorded_crossings"] = recorded;
    state.counters["frames_off_record"] = static_cast<double>(offRecord);
    state.counters["crossings_per_round"] = static_cast<double>(crossings) / static_cast<double>(rounds);
}
BENCHMARK(RoundFrame)
    ->Arg(0)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Name("RoundFrame/logic");
BENCHMARK(RoundFrame)
    ->Arg(100)
    ->Arg(50)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Name("RoundFrame/drawn_scale_pct");

// A frame of the result screen, drawn at full size once its entrance has played and its pictures are
// handed over: the screen the player looks at between rounds.
void ResultFrame(benchmark::State& state) {
    Game game(1.0f);
    game.drawing(false);
    while (game.scene->isRoundRunning())
        game.frame();
    game.drawing(true);
    for (int n = 0; n < 180; ++n)
        engine::Director::getInstance()->step(kFrame);
    game.settleDecoding();
    for (auto _ : state)
        engine::Director::getInstance()->step(kFrame);
    state.counters["draw_calls_per_frame"] = game.renderer->getDrawCallCount();
}
BENCHMARK(ResultFrame)->Unit(benchmark::kMillisecond);

// Undrawn rounds are to run over 5,000 times as fast as a person sees them: times_real_time_of_goal above 1
// holds.
constexpr double kBotRoundsGoal = 5000.0;

void BotRounds(benchmark::State& state) {
    Game game(0.0f);
    long crossings = 0;
    const unsigned firstFrame = engine::Director::getInstance()->getTotalFrames();
    for (auto _ : state) {
        while (game.scene->isRoundRunning())
            game.frame();
        crossings += game.score();
        game.replay();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rounds_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Frames played per second against the 60 a person sees, the result screens between rounds included.
    const double frames = engine::Director::getInstance()->getTotalFrames() - firstFrame;
    state.counters["times_real_time"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
    state.counters["times_real_time_of_goal"] =
        benchmark::Counter(frames / 60.0 / kBotRoundsGoal, benchmark::Counter::kIsRate);
    state.counters["crossings_per_round"] =
        static_cast<double>(crossings) / static_cast<double>(state.iterations());
}
BENCHMARK(BotRounds)->Unit(benchmark::kMillisecond);

void BotScores(benchmark::State& state) {
    for (auto _ : state) {
        Game game(0.0f);
        std::vector<int> scores;
        for (std::uint32_t seed = 1; seed <= 100; ++seed) {
            game.replay(seed);
            while (game.scene->isRoundRunning())
                game.frame();
            scores.push_back(game.score());
        }
        std::sort(scores.begin(), scores.end());
        state.counters["min"] = scores.front();
        state.counters["p10"] = scores[10];
        state.counters["median"] = (scores[49] + scores[50]) / 2.0;
        state.counters["p90"] = scores[90];
        state.counters["max"] = scores.back();
        state.counters["share_past_56"] =
            static_cast<double>(std::count_if(scores.begin(), scores.end(), [](int s) { return s > 56; })) /
            100.0;
    }
}
BENCHMARK(BotScores)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
