/*
 * Forks and executes the server program with its standard output on a pipe, then blocks until the
 * first line has come or the output ends. The port taken from that line tells the caller whether
 * the start worked. A child that was started is reaped exactly once, by stop(), which the
 * destructor also uses.
 */
#include "ServerProcess.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& logFile,
                             long long fileSizeLimit)
    : logFile_(logFile) {
    int out[2];
    int unread[2] = {-1, -1};
    if (::pipe(out) != 0 || (logFile.empty() && ::pipe(unread) != 0)) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        // Without a log file the parent holds the pipe's read end open and unread, so the child's
        // log writes fill it up.
        int log = logFile.empty() ? unread[1] : ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(log, STDERR_FILENO);
        ::close(out[0]);
        if (unread[0] >= 0) {
            ::close(unread[0]);
        }
        if (fileSizeLimit > 0) {
            // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The pointers lead into args, which the child's copy of memory keeps until execv; the
        // list must end with a null.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(SKYLARKEN_SERVER_PROGRAM));
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (logFile.empty()) {
        ::close(unread[1]);
        unreadLog_ = unread[0];
    }
    char c = 0;
    // If the child ends without a newline, as after a failed execv, read returns 0 and port_ stays
    // -1.
    while (::read(out[0], &c, 1) == 1 && c != '\n') {
        line_ += c;
    }
    ::close(out[0]);
    const std::string prefix = "LISTENING 127.0.0.1:";
    if (line_.starts_with(prefix)) {
        port_ = std::stoi(line_.substr(prefix.size()));
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        stop(SIGKILL);
    }
}

int ServerProcess::signal(int signal) {
    // The guard matters: kill with pid -1 would signal every process the user may reach.
    return pid_ > 0 ? ::kill(pid_, signal) : -1;
}

int ServerProcess::stop(int signal) {
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, signal);
    int status = -1;
    ::waitpid(pid_, &status, 0);
    // Once reaped, the pid may be given to another process, so it is forgotten here and the
    // destructor does nothing.
    pid_ = -1;
    if (unreadLog_ >= 0) {
        ::close(unreadLog_);
        unreadLog_ = -1;
    }
    return status;
}

std::string ServerProcess::log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
