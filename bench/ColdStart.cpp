// Start of the desktop program as shipped (the resource pack beside it, no loose assets), headless: process
// start to the end of the first drawn frame of the main menu (the logo's frame, then the hand-over, whose
// frame draws the menu), and the peak resident memory at that moment. A first start has an empty data
// directory and so copies the pack; a second start finds the copy from a first start made before the timing.
// The game's servers point at a loopback port that refuses connections, so no reply paces the frames.
// Each figure is also given as a share of its goal (time_of_goal, peak_rss_of_goal): below 1 holds.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Built with the desktop program only.
#if defined(SKYLARKEN_PROGRAM)
namespace {

// The menu's first drawn frame is the second; the state line after it marks its end.
constexpr const char* kScript = "wait 2\nstate\nquit\n";

// A loopback port bound but never listened on: connections to it are refused at once. Closed with the
// benchmark.
int refusingPort() {
    static int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return 0;
        }
        return static_cast<int>(ntohs(address.sin_port));
    }();
    return port;
}

std::string makeDataDir() {
    char pattern[] = "/tmp/skylarken-cold-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string server = "http://127.0.0.1:" + std::to_string(refusingPort());
    std::ofstream(dir + "/config.json") << "{\"game_server\": \"" << server << "\", \"filter_server\": \""
                                        << server << "\", \"device_id\": \"cold-start\"}\n";
    std::ofstream(dir + "/script.txt") << kScript;
    return dir;
}

void removeDir(const std::string& dir) {
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The high-water mark of the process's resident memory, in kB; 0 when it cannot be read.
long peakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// The goals: the menu's first frame within 60 ms of a first start and 50 ms of a second, in 50 MB.
constexpr double kFirstStartGoalMs = 60.0;
constexpr double kSecondStartGoalMs = 50.0;
constexpr double kPeakGoalMb = 50.0;

struct Start {
    bool ok = false;
    double seconds = 0.0; // to the end of the menu's first frame
    long peakKb = 0;      // at that moment
};

Start startOnce(const std::string& dataDir) {
    std::vector<std::string> args = {
        SKYLARKEN_PROGRAM, "--headless", "--draw-every-frame", "--data-dir",           dataDir, "--seed", "1",
        "--lang",          "en",         "--script",           dataDir + "/script.txt"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    Start start;
    pid_t pid = 0;
    const auto began = std::chrono::steady_clock::now();
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (!spawned) {
        ::close(out[0]);
        return {};
    }
    // Reads whole lines until the state line.
    std::string pending;
    char buffer[65536];
    bool seen = false;
    while (!seen) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; !seen && (end = pending.find('\n')) != std::string::npos;) {
            seen = pending.compare(0, 6, "STATE ") == 0;
            pending.erase(0, end + 1);
        }
    }
    if (seen) {
        start.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        start.peakKb = peakResidentKb(pid);
    }
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    start.ok = seen && start.peakKb > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
        const std::string dir = makeDataDir();
        const Start start = startOnce(dir);
        removeDir(dir);
        if (!start.ok) {
            state.SkipWithError("the program failed");
            break;
        }
        report(state, start, kFirstStartGoalMs);
    }
}

// A data directory a first start filled (untimed): the run finds its copy of the pack and its settings.
void SecondStart(benchmark::State& state) {
    const std::string dir = makeDataDir();
    if (!startOnce(dir).ok) state.SkipWithError("the first start failed");
    for (auto _ : state) {
        const Start start = startOnce(dir);
        if (!start.ok) {
            state.SkipWithError("the program failed");
            break;
        }
        report(state, start, kSecondStartGoalMs);
    }
    removeDir(dir);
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
