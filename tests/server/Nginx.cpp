/*
 * Runs a real nginx as a child process for as long as the object lives. The constructor picks a
 * port, writes a configuration that lists the given server ports, forks and executes nginx, then
 * polls up() until a request gets through. The destructor stops the child and reaps it. The
 * constructor reports no failure, so callers check up() themselves.
 */
#include "Nginx.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binding to port 0 makes the kernel pick a free port, which getsockname reads back. Returns 0
// when either call fails.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool named = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(fd);
    return named ? ntohs(address.sin_port) : 0;
}

} // namespace

Nginx::Nginx(const fs::path& folder, const std::vector<int>& ports, int workers) : port_(freePort()) {
    fs::create_directories(folder / "logs");
    std::ofstream conf(folder / "nginx.conf");
    conf << "worker_processes " << workers << ";\nerror_log " << (folder / "logs/error.log").string()
         << ";\npid " << (folder / "nginx.pid").string() << ";\nevents { worker_connections 1024; }\nhttp {\n"
         << "  access_log off;\n  client_body_temp_path " << (folder / "body").string() << ";\n"
         << "  proxy_temp_path " << (folder / "proxy").string() << ";\n  upstream game {\n";
    for (int port : ports) {
        conf << "    server 127.0.0.1:" << port << ";\n";
    }
    // Connections to the servers are reused only with HTTP/1.1 and an emptied Connection header;
    // keepalive alone is not enough.
    conf << "    keepalive 64;\n  }\n  server {\n    listen 127.0.0.1:" << port_ << ";\n"
         << "    location / {\n      proxy_pass http://game;\n      proxy_http_version 1.1;\n"
         << "      proxy_set_header Connection \"\";\n    }\n  }\n}\n";
    // Flushes the file before the fork, as the child reads it at once.
    conf.close();
    pid_ = ::fork();
    // "daemon off" keeps nginx in this very process, so pid_ is the one to signal later. If exec
    // fails, _exit ends the child without running the parent's exit handlers.
    if (pid_ == 0) {
        const std::string prefix = folder.string() + "/";
        const std::string config = (folder / "nginx.conf").string();
        ::execl(kProgram, kProgram, "-p", prefix.c_str(), "-c", config.c_str(), "-g", "daemon off;", nullptr);
        ::_exit(127);
    }
    // Up once it answers (bounded).
    for (int i = 0; i < 100 && !up(); ++i) {
        // At most 100 waits of 50 ms, so 5 seconds plus the time the probes take.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Nginx::~Nginx() {
    // After a failed fork pid_ is -1, and kill(-1) would signal every process the user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool Nginx::up() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(0, 200000);
    auto reply = client.Get("/quillnest/notify.php?id=probe&game=g");
    return reply && reply->status == 200;
}
