#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace server {

class RequestParams;
class WebRoot;

// The HTTP side, event-driven: a few I/O threads serve every connection; handlers, which may wait on the
// store, run on a pool of their own. One routing table holds the JSON routes, the HTML pages, the static
// files and /metrics. One log line per request on standard error (method, path without the query, status,
// microseconds), written through a bounded queue. Requests arrive as POST or GET with their parameters in
// the query.
class GameServer {
public:
    using Handler = std::function<nlohmann::json(const RequestParams&)>;
    using Page = std::function<std::string(const RequestParams&)>;

    static constexpr std::size_t kMaxBody = 64 * 1024;
    static constexpr std::size_t kMaxHeader = 8 * 1024;
    static constexpr int kMaxConnections = 10000;
    // A request must be read whole within this time of the connection's start or of its first byte.
    static constexpr std::chrono::seconds kRequestTime{10};
    // A kept-alive connection that sends nothing for this long is closed.
    static constexpr std::chrono::seconds kIdleTime{5};
    // The HTML pages hold their own style and nothing else.
    static constexpr const char* kPagePolicy = "default-src 'none'; style-src 'unsafe-inline'; base-uri "
                                               "'none'; form-action 'none'; frame-ancestors 'none'";

    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Answers path with handler's JSON (status 200), or with the status and message of a RequestError.
    // Replies are never to be cached: they are one player's.
    void route(const std::string& path, Handler handler);
    // Answers path (GET only) with an HTML page made from the request.
    void page(const std::string& path, Page render);
    // Serves root's files below prefix (which ends in "/"; prefix without it redirects there), their HTML
    // with the content policy htmlPolicy.
    void files(const std::string& prefix, std::shared_ptr<WebRoot> root, std::string htmlPolicy);

    // Binds host:port (0 picks a free port); returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); requests in flight are finished before it returns.
    void run();
    // Safe from any thread, also before run() has started.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
