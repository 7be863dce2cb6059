// Start of the desktop program as shipped (the resource pack beside it, no loose assets), headless: process
// start to the end of the first drawn frame of the main menu (the logo's frame, then the hand-over, whose
// frame draws the menu), and the peak resident memory at that moment. A first start has an empty data
// directory and so copies the pack; a second start finds the copy from a first start made before the timing.
// The game's servers point at a loopback port that refuses connections, so no reply paces the frames.
// Each figure is also given as a share of its goal (time_of_goal, peak_rss_of_goal): below 1 holds.

#include "bench/support/LaunchedProgram.h"

#include <benchmark/benchmark.h>
#include <string>
#include <string_view>

// Built with the desktop program only.
#if defined(SKYLARKEN_PROGRAM)
namespace {

// The menu's first drawn frame is the second; the state line after it marks its end.
constexpr const char* kScript = "wait 2\nstate\nquit\n";

// The goals: the menu's first frame within 60 ms of a first start and 50 ms of a second, in 50 MB.
constexpr double kFirstStartGoalMs = 60.0;
constexpr double kSecondStartGoalMs = 50.0;
constexpr double kPeakGoalMb = 50.0;

struct Start {
    bool ok = false;
    double seconds = 0.0; // to the end of the menu's first frame
    long peakKb = 0;      // at that moment
};

Start startOnce(const benchsupport::BenchDataDir& dir) {
    benchsupport::LaunchedProgram program({SKYLARKEN_PROGRAM, "--headless", "--draw-every-frame",
                                           "--data-dir", dir.path(), "--seed", "1", "--lang", "en",
                                           "--script", dir.scriptPath()});
    Start start;
    if (!program.started()) return start;
    const bool seen = program.readUntil([](std::string_view line) { return line.rfind("STATE ", 0) == 0; });
    if (seen) {
        start.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - program.launchedAt()).count();
        start.peakKb = program.peakResidentKb();
    }
    long wholeRunKb = 0;
    start.ok = program.finish(wholeRunKb) && seen && start.peakKb > 0;
    return start;
}

void report(benchmark::State& state, const Start& start, double goalMs) {
    state.SetIterationTime(start.seconds);
    const double peakMb = static_cast<double>(start.peakKb) / 1024.0;
    state.counters["peak_rss_mb"] = peakMb;
    state.counters["time_of_goal"] = start.seconds * 1000.0 / goalMs;
    state.counters["peak_rss_of_goal"] = peakMb / kPeakGoalMb;
}

// An empty data directory.
void FirstStart(benchmark::State& state) {
    for (auto _ : state) {
        const Start start = startOnce(benchsupport::BenchDataDir(kScript));
        if (!start.ok) {
            state.SkipWithError("the program failed");
            break;
        }
        report(state, start, kFirstStartGoalMs);
    }
}

// A data directory a first start filled (untimed): the run finds its copy of the pack and its settings.
void SecondStart(benchmark::State& state) {
    const benchsupport::BenchDataDir dir(kScript);
    if (!startOnce(dir).ok) state.SkipWithError("the first start failed");
    for (auto _ : state) {
        const Start start = startOnce(dir);
        if (!start.ok) {
            state.SkipWithError("the program failed");
            break;
        }
        report(state, start, kSecondStartGoalMs);
    }
}

BENCHMARK(FirstStart)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SecondStart)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
#endif
