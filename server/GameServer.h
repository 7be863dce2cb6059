#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace server {

class RequestParams;

// The HTTP side: routes answered with JSON, one log line per request on standard error (method, path
// without the query, status, microseconds), JSON errors for unknown paths and bodies over 64 KiB.
// Requests arrive as POST or GET with their parameters in the query.
class GameServer {
public:
    using Handler = std::function<nlohmann::json(const RequestParams&)>;
    using Page = std::function<std::string(const RequestParams&)>;

    static constexpr std::size_t kMaxBody = 64 * 1024;

    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Answers path with handler's JSON (status 200), or with the status and message of a RequestError.
    void route(const std::string& path, Handler handler);
    // Answers path (GET only) with an HTML page made from the request.
    void page(const std::string& path, Page render);

    // Binds host:port (0 picks a free port); returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); requests in flight are finished before it returns.
    void run();
    // Safe from any thread, also before run() has started.
    void stop();

private:
    std::unique_ptr<httplib::Server> http_;
    std::mutex mutex_;
    bool running_ = false;
    bool stopping_ = false;
    std::atomic<bool> finished_{false};
};

} // namespace server
