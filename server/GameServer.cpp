#include "GameServer.h"

#include "RequestParams.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace server {

namespace {

using Clock = std::chrono::steady_clock;

// Each request is read, answered and logged on one pool thread, so the start time can live there.
thread_local std::optional<Clock::time_point> requestStart;

constexpr int kThreads = 16;

void replyJson(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

GameServer::GameServer() : http_(std::make_unique<httplib::Server>()) {
    http_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    http_->set_payload_max_length(kMaxBody);
    // Headers and body go out in two writes; without this a client's delayed ACK holds each reply ~40 ms.
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_max_count(1000);
    http_->set_keep_alive_timeout(2);
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                     httplib::Response& response) {
        if (!response.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        const char* message = response.status == 404   ? "unknown path"
                              : response.status == 413 ? "request body over 64 KiB"
                                                       : "bad request";
        replyJson(response, response.status, {{"error", message}});
        return httplib::Server::HandlerResponse::Handled;
    }));
    http_->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        long long micros = 0;
        if (requestStart) {
            micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *requestStart).count();
            requestStart.reset();
        }
        std::fprintf(stderr, "%s %s %d %lld\n", request.method.c_str(), request.path.c_str(), response.status, micros);
    });
}

GameServer::~GameServer() = default;

void GameServer::route(const std::string& path, Handler handler) {
    auto answer = [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        try {
            RequestParams params(request);
            replyJson(response, 200, handler(params));
        } catch (const RequestError& error) {
            replyJson(response, error.status(), {{"error", error.what()}});
        } catch (const std::exception& error) {
            std::fprintf(stderr, "ERROR %s: %s\n", request.path.c_str(), error.what());
            replyJson(response, 500, {{"error", "internal error"}});
        }
    };
    http_->Get(path, answer);
    http_->Post(path, answer);
}

void GameServer::page(const std::string& path, Page render) {
    http_->Get(path, [render = std::move(render)](const httplib::Request& request, httplib::Response& response) {
        try {
            RequestParams params(request);
            response.set_content(render(params), "text/html; charset=utf-8");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "ERROR %s: %s\n", request.path.c_str(), error.what());
            replyJson(response, 500, {{"error", "internal error"}});
        }
    });
}

int GameServer::bind(const std::string& host, int port) {
    if (port == 0) {
        return http_->bind_to_any_port(host);
    }
    return http_->bind_to_port(host, port) ? port : -1;
}

void GameServer::run() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        running_ = true;
    }
    http_->listen_after_bind();
    finished_ = true;
}

void GameServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (!running_) {
            return;
        }
    }
    // run() may not have reached its accept loop yet; a stop before that would be lost.
    while (!http_->is_running() && !finished_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    http_->stop();
}

} // namespace server
