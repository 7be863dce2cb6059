// The automatic player's session as the shipped program plays it, drawn at full size: the desktop program
// started afresh (an empty data directory, the resource pack beside it), its logo frame, the main menu,
// the tutorial and round after round with their result screens, 36,000 frames after the menu's first
// (ten minutes at 60 frames per second). Measured from the program's launch by the program's own clock
// (--frame-times): the start-up to the end of the menu's first drawn frame, then every later frame's time
// (the player's look, its tap, the frame drawn, and in a window its presentation), its distribution, the
// frames over a 60 Hz and a 120 Hz display's budget, and the peak resident memory of the whole run. Each
// goal's figure is also given as a share of it (..._of_goal): below 1 holds.
//
// BotSession/headless draws into the offscreen software surface; BotSession/window into a real window
// with SDL's accelerated renderer (software GL under Xvfb), skipped where no display is set, and without
// waiting for the display's refresh (SDL_RENDER_VSYNC=0), so that its times are the frames' own, as
// headless. Both median of 7: run one with --benchmark_filter=BotSession/headless.

#include "bench/support/LaunchedProgram.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Built with the desktop program only.
#if defined(SKYLARKEN_PROGRAM)
namespace {

constexpr long kCountedFrames = 36000;
// The logo's frame, then the menu's first drawn frame: start-up, with a goal of its own.
constexpr long kStartFrames = 2;
constexpr double kFrameGoalMs = 16.7;
constexpr double kP99GoalMs = 4.0;
constexpr double kPeakGoalMb = 128.0;

struct Frame {
    long long began = 0;
    long long ended = 0;
};

std::vector<Frame> readFrames(const std::string& file) {
    std::vector<Frame> frames;
    std::ifstream in(file);
    for (Frame frame; in >> frame.began >> frame.ended;)
        frames.push_back(frame);
    return frames;
}

void BotSession(benchmark::State& state, bool window) {
    if (window && std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display (DISPLAY unset): run under Xvfb for the window's figures");
        return;
    }
    if (window) ::setenv("SDL_RENDER_VSYNC", "0", 1);
    for (auto _ : state) {
        const benchsupport::BenchDataDir dir;
        const std::string times = dir.path() + "/frame-times.txt";
        std::vector<std::string> args = {
            SKYLARKEN_PROGRAM, "--autoplay", "--frames",   std::to_string(kStartFrames + kCountedFrames),
            "--frame-times",   times,        "--data-dir", dir.path(),
            "--seed",          "1",          "--lang",     "en"};
        if (!window) {
            args.emplace_back("--headless");
            args.emplace_back("--draw-every-frame");
        }
        benchsupport::LaunchedProgram program(args);
        long peakKb = 0;
        const bool ok = program.finish(peakKb);
        const std::vector<Frame> frames = readFrames(times);
        if (!ok || static_cast<long>(frames.size()) != kStartFrames + kCountedFrames) {
            state.SkipWithError("the program failed or ended early");
            break;
        }
        const long long launched =
            std::chrono::duration_cast<std::chrono::nanoseconds>(program.launchedAt().time_since_epoch())
                .count();
        std::vector<double> ms;
        ms.reserve(kCountedFrames);
        for (std::size_t i = kStartFrames; i < frames.size(); ++i)
            ms.push_back(static_cast<double>(frames[i].ended - frames[i].began) / 1e6);
        const long slowestAt = kStartFrames + (std::max_element(ms.begin(), ms.end()) - ms.begin());
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        auto at = [&](double share) { return sorted[static_cast<std::size_t>(share * (sorted.size() - 1))]; };
        const auto over = [&](double limit) {
            return static_cast<double>(
                std::count_if(ms.begin(), ms.end(), [&](double t) { return t > limit; }));
        };
        const double peakMb = static_cast<double>(peakKb) / 1024.0;
        state.counters["start_ms"] = static_cast<double>(frames[kStartFrames - 1].ended - launched) / 1e6;
        state.counters["frame_ms_median"] = at(0.5);
        state.counters["frame_ms_p99"] = at(0.99);
        state.counters["frame_ms_max"] = sorted.back();
        // Counted from the program's first frame as 1.
        state.counters["slowest_frame"] = static_cast<double>(slowestAt + 1);
        state.counters["frames_over_16_7ms"] = over(16.7);
        state.counters["frames_over_8_3ms"] = over(8.3);
        state.counters["peak_rss_mb"] = peakMb;
        state.counters["frame_ms_max_of_goal"] = sorted.back() / kFrameGoalMs;
        state.counters["frame_ms_p99_of_goal"] = at(0.99) / kP99GoalMs;
        state.counters["peak_rss_of_goal"] = peakMb / kPeakGoalMb;
    }
}

BENCHMARK_CAPTURE(BotSession, headless, false)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BotSession, window, true)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond);

} // namespace
#endif
