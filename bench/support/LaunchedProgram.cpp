/*
 * Launches a program with its standard output on a pipe and times, reads and reaps it, next to a
 * throwaway data directory whose config points both servers at a loopback port that refuses
 * connections. The constructor records the launch time and keeps the pipe's read end; readUntil
 * then consumes output line by line, and finish drains the rest and collects the exit status. A
 * failed launch leaves no process id, so finish returns false.
 */
#include "bench/support/LaunchedProgram.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchsupport {

namespace {
// A loopback port bound but never listened on: connections to it are refused at once. Kept open until
// the benchmark program ends.
int refusingPort() {
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back. The
    // descriptor stays open on success, so the port remains reserved; failure gives 0.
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
} // namespace

BenchDataDir::BenchDataDir(const std::string& script) {
    char pattern[] = "/tmp/skylarken-bench-XXXXXX";
    path_ = ::mkdtemp(pattern);
    const std::string server = "http://127.0.0.1:" + std::to_string(refusingPort());
    std::ofstream(path_ + "/config.json") << "{\"game_server\": \"" << server << "\", \"filter_server\": \""
                                          << server << "\", \"device_id\": \"bench\"}\n";
    if (!script.empty()) std::ofstream(scriptPath()) << script;
}

BenchDataDir::~BenchDataDir() {
    std::system(("rm -rf '" + path_ + "'").c_str());
}

LaunchedProgram::LaunchedProgram(const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child except the copy dup2 puts on descriptor
    // 1. The parent must also close its write end, or reads would never reach end of file.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    launchedAt_ = std::chrono::steady_clock::now();
    const bool spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (!spawned) {
        pid_ = 0;
        ::close(out[0]);
        return;
    }
    out_ = out[0];
}

LaunchedProgram::~LaunchedProgram() {
    long peakKb = 0;
    if (pid_ > 0) finish(peakKb);
}

bool LaunchedProgram::readUntil(const std::function<bool(std::string_view)>& seen) {
    char buffer[65536];
    for (;;) {
        // Text after the last newline stays in pending_ for the next read or call: "a\nb" yields
        // "a" and keeps "b". An unfinished last line is never passed to seen.
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            const bool found = seen(std::string_view(pending_).substr(0, end));
            pending_.erase(0, end + 1);
            if (found) return true;
        }
        const ssize_t n = out_ < 0 ? 0 : ::read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

long LaunchedProgram::peakResidentKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

bool LaunchedProgram::finish(long& peakKb) {
    if (pid_ <= 0) return false;
    char buffer[65536];
    // Drain before waiting: a child blocked on a full pipe would never exit.
    while (out_ >= 0 && ::read(out_, buffer, sizeof buffer) > 0) {
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    int status = 0;
    rusage usage{};
    const bool waited = ::wait4(pid_, &status, 0, &usage) == pid_;
    // Clearing the id keeps the destructor from waiting again for a reaped process.
    pid_ = 0;
    peakKb = usage.ru_maxrss;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace benchsupport
