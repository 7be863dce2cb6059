#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// skylarken-server as a child process: started with args, its "LISTENING" line read, its standard error
// kept in a file (logFile empty: a pipe nobody reads). Killed on destruction if still running. A
// fileSizeLimit above 0 caps every file it writes at that many bytes (RLIMIT_FSIZE, SIGXFSZ ignored), as a
// full disk would: writes past it fail.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& args, const std::string& logFile,
                           long long fileSizeLimit = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The port from the "LISTENING 127.0.0.1:PORT" line; -1 when the program printed something else.
    int port() const { return port_; }
    const std::string& firstLine() const { return line_; }
    pid_t pid() const { return pid_; }
    // Sends signal and waits; the exit status as waitpid gives it.
    int stop(int signal);
    // Sends signal without waiting (SIGSTOP, SIGCONT); 0 when it was sent.
    int signal(int signal);
    std::string log() const;

private:
    pid_t pid_ = -1;
    int port_ = -1;
    std::string line_;
    std::string logFile_;
    int unreadLog_ = -1;
};
