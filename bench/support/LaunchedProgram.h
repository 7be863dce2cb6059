#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace benchsupport {

// A data directory for one benchmark run of the desktop program: a config.json whose game and filter
// servers are a loopback port that refuses connections at once (so no reply paces the frames), with the
// device id given, and a driver script when one is given. Removed with the object.
class BenchDataDir {
public:
    explicit BenchDataDir(const std::string& script = "");
    ~BenchDataDir();
    BenchDataDir(const BenchDataDir&) = delete;
    BenchDataDir& operator=(const BenchDataDir&) = delete;

    const std::string& path() const { return path_; }
    std::string scriptPath() const { return path_ + "/script.txt"; }

private:
    std::string path_;
};

// The desktop program started by posix_spawn with its standard output on a pipe and its standard error
// dropped; launchedAt is taken just before the spawn.
class LaunchedProgram {
public:
    explicit LaunchedProgram(const std::vector<std::string>& args);
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    bool started() const { return pid_ > 0; }
    std::chrono::steady_clock::time_point launchedAt() const { return launchedAt_; }
    // Reads whole lines of its output until one for which seen returns true (true) or the output ends.
    bool readUntil(const std::function<bool(std::string_view line)>& seen);
    // The high-water mark of its resident memory so far, in kB (0 when it cannot be read).
    long peakResidentKb() const;
    // Reads the rest of its output and waits for its end: true when it exited with status 0. Its peak
    // resident memory over the whole run goes to peakKb.
    bool finish(long& peakKb);

private:
    pid_t pid_ = 0;
    int out_ = -1;
    std::string pending_;
    std::chrono::steady_clock::time_point launchedAt_;
};

} // namespace benchsupport
