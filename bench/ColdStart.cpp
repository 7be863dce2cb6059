// Cold start of the desktop program, headless: process start to the first drawn frame of the main menu
// (the logo's frame, the hand-over, the menu's first frame), and the peak resident memory of that run.
// A fresh data directory each time, so every run is a first start.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Built with the desktop program only.
#if defined(SKYLARKEN_PROGRAM)
namespace {

void ColdStartToMenu(benchmark::State& state) {
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char pattern[] = "/tmp/skylarken-cold-XXXXXX";
        const std::string data = mkdtemp(pattern);
        std::vector<std::string> args = {SKYLARKEN_PROGRAM,
                                         "--headless",
                                         "--frames",
                                         "3",
                                         "--draw-every-frame",
                                         "--data-dir",
                                         data,
                                         "--assets",
                                         SKYLARKEN_SOURCE_DIR "/assets",
                                         "--seed",
                                         "1"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        state.ResumeTiming();

        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);

        state.PauseTiming();
        posix_spawn_file_actions_destroy(&quiet);
        peakKb = std::max(peakKb, usage.ru_maxrss);
        std::system(("rm -rf '" + data + "'").c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the program failed");
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(ColdStartToMenu)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
#endif
