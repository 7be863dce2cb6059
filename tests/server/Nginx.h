#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// nginx on a free loopback port in the foreground, with its own prefix folder, balancing over the servers
// on ports; stopped on destruction. workers: its worker processes.
class Nginx {
public:
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    Nginx(const std::filesystem::path& folder, const std::vector<int>& ports, int workers = 1);
    ~Nginx();
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    int port() const { return port_; }
    // Whether a request through it reaches a server.
    bool up() const;

private:
    int port_;
    pid_t pid_ = -1;
};
