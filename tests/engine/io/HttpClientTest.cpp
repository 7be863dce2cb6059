#include "engine/io/HttpClient.h"

#include "engine/base/Ref.h"
#include "engine/runtime/Director.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpResponse;

// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port, serving one connection at a time:
//   /ok/<tag>      200 "hello <tag>"
//   /status/<n>    status n with a JSON body
//   /redirect      302 to /ok/redirected
//   /slow          answers after 2 s (or when the client gives up)
//   /huge          200 with a 1 MiB body
//   /drip          200, a few bytes every 10 ms, without end
class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string head;
    };

    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 10) <= 0) continue;
            int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            handle(connection);
            ::close(connection);
        }
    }

    void handle(int connection) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{connection, POLLIN, 0};
            if (stop_ || ::poll(&readable, 1, 1000) <= 0) return;
            ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        Request request;
        request.method = head.substr(0, head.find(' '));
        std::size_t pathStart = head.find(' ') + 1;
        request.path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
        request.head = head;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        const std::string& path = request.path;
        if (path.rfind("/ok/", 0) == 0) {
            reply(connection, "200 OK", "hello " + path.substr(4));
        } else if (path.rfind("/status/", 0) == 0) {
            reply(connection, path.substr(8) + " Oops", "{\"notify\":1}");
        } else if (path == "/redirect") {
            reply(connection, "302 Found", "moved", "Location: /ok/redirected\r\n");
        } else if (path == "/slow") {
            if (waitUnlessClientLeaves(connection, 2s)) reply(connection, "200 OK", "late");
        } else if (path == "/huge") {
            reply(connection, "200 OK", std::string(std::size_t{1} << 20, 'h'));
        } else if (path == "/drip") {
            sendAll(connection, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            while (!stop_ && sendAll(connection, "drip drip ") && waitUnlessClientLeaves(connection, 10ms)) {
            }
        } else {
            reply(connection, "404 Not Found", "");
        }
    }

    // False when the client closed the connection first (it timed out).
    bool waitUnlessClientLeaves(int connection, std::chrono::milliseconds duration) {
        auto end = std::chrono::steady_clock::now() + duration;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 5) > 0) {
                char byte;
                if (::recv(connection, &byte, 1, MSG_PEEK) <= 0) return false;
            }
        }
        return !stop_;
    }

    static bool sendAll(int connection, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    static void reply(int connection, const std::string& status, const std::string& body,
                      const std::string& extra = "") {
        sendAll(connection, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n" + extra + "\r\n" + body);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

// A receiver whose death the test can see.
class Screen : public engine::Ref {
public:
    explicit Screen(int* deaths) : deaths_(deaths) {}
    ~Screen() override { ++*deaths_; }

private:
    int* deaths_;
};

class HttpClientTest : public testing::Test {
protected:
    HttpClientTest() {
        client_.setConnectTimeout(200ms);
        client_.setTimeout(400ms);
    }

    // Runs frames until n replies were handed over (or a generous deadline passes).
    void waitForReplies(std::size_t n) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (client_.readyReplyCount() < n && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(client_.readyReplyCount(), n);
    }
    // One request, run to its reply.
    HttpResponse exchange(const std::string& url) {
        HttpResponse result;
        bool ran = false;
        client_.send(url, nullptr, [&](const HttpResponse& response) {
            result = response;
            ran = true;
        });
        waitForReplies(1);
        EXPECT_TRUE(client_.dispatchPendingReply());
        EXPECT_TRUE(ran);
        return result;
    }

    LoopbackServer server_;
    HttpClient client_;
};

TEST_F(HttpClientTest, OnlyACompletedTransferWithStatus200Succeeds) {
    struct Row {
        std::string path;
        bool succeeded;
        int status;
        std::string body;
    };
    const Row rows[] = {
        {"/ok/a", true, 200, "hello a"},
        {"/status/404", false, 404, "{\"notify\":1}"},
        {"/status/500", false, 500, "{\"notify\":1}"},
        {"/status/201", false, 201, "{\"notify\":1}"},
        {"/redirect", false, 302, "moved"},
    };
    for (const Row& row : rows) {
        HttpResponse response = exchange(server_.url(row.path));
        EXPECT_EQ(response.succeeded, row.succeeded) << row.path;
        EXPECT_EQ(response.statusCode, row.status) << row.path;
        EXPECT_EQ(response.body, row.body) << row.path;
        EXPECT_EQ(response.errorText.empty(), row.succeeded) << row.path << ": " << response.errorText;
    }
    // Each request was a POST with an empty body, and the redirect was not followed.
    for (const auto& request : server_.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_NE(request.head.find("Content-Length: 0\r\n"), std::string::npos) << request.head;
        EXPECT_NE(request.path, "/ok/redirected");
    }
    EXPECT_EQ(server_.requests().size(), std::size(rows));
}

TEST_F(HttpClientTest, TransfersThatCannotCompleteFail) {
    // A port that nobody listens on.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    std::string closedPort = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ok/x";

    client_.setMaxBodySize(64 * 1024);
    for (const std::string& url :
         {closedPort, server_.url("/slow"), server_.url("/huge"), server_.url("/drip"),
          std::string("file:///etc/hostname"), std::string("not a url")}) {
        HttpResponse response = exchange(url);
        EXPECT_FALSE(response.succeeded) << url;
        EXPECT_FALSE(response.errorText.empty()) << url;
        EXPECT_LE(response.body.size(), 64u * 1024u) << url;
    }
    // The client is still usable afterwards.
    EXPECT_TRUE(exchange(server_.url("/ok/after")).succeeded);
}

TEST_F(HttpClientTest, RepliesComeOnePerFrameInOrderOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> delivered;
    auto record = [&](const HttpResponse& response) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        delivered.push_back(std::to_string(response.statusCode) + " " + response.body);
    };
    client_.send(server_.url("/ok/1"), nullptr, record);
    client_.send(server_.url("/slow"), nullptr, record); // times out, yet keeps its place
    client_.send(server_.url("/status/404"), nullptr, record);
    std::thread other([&] { client_.send(server_.url("/ok/4"), nullptr, record); });
    other.join();
    waitForReplies(4);

    for (std::size_t frame = 1; frame <= 4; ++frame) {
        EXPECT_TRUE(client_.dispatchPendingReply());
        EXPECT_EQ(delivered.size(), frame);
    }
    EXPECT_FALSE(client_.dispatchPendingReply());
    EXPECT_EQ(delivered,
              (std::vector<std::string>{"200 hello 1", "0 ", "404 {\"notify\":1}", "200 hello 4"}));
    std::vector<std::string> paths;
    for (const auto& request : server_.requests())
        paths.push_back(request.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/ok/1", "/slow", "/status/404", "/ok/4"}));
}

TEST_F(HttpClientTest, ReceiverLivesUntilItsHandlerHasRun) {
    int deaths = 0;
    auto* screen = new Screen(&deaths);
    bool handled = false;
    client_.send(server_.url("/ok/screen"), screen, [&](const HttpResponse& response) {
        EXPECT_EQ(deaths, 0) << "the receiver died before its reply";
        EXPECT_EQ(response.body, "hello screen");
        handled = true;
    });
    screen->release(); // the screen leaves the scene
    EXPECT_EQ(deaths, 0);
    waitForReplies(1);
    EXPECT_EQ(deaths, 0);
    client_.dispatchPendingReply();
    EXPECT_TRUE(handled);
    EXPECT_EQ(deaths, 1);
}

TEST(HttpClientFrameLoopTest, TheDirectorHandsOverOneReplyPerFrame) {
    LoopbackServer server;
    HttpClient& client = HttpClient::getInstance();
    std::vector<std::string> delivered;
    for (const char* path : {"/ok/first", "/ok/second"}) {
        client.send(server.url(path), nullptr,
                    [&](const HttpResponse& response) { delivered.push_back(response.body); });
    }
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (client.readyReplyCount() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(client.readyReplyCount(), 2u);
    engine::Director* director = engine::Director::getInstance();
    director->step(1.0f / 60.0f);
    EXPECT_EQ(delivered, (std::vector<std::string>{"hello first"}));
    director->step(1.0f / 60.0f);
    EXPECT_EQ(delivered, (std::vector<std::string>{"hello first", "hello second"}));
    engine::Director::destroyInstance();
}

TEST(HttpClientShutdownTest, DestroyingTheClientAbortsAndReleasesEverything) {
    LoopbackServer server;
    int deaths = 0;
    bool handled = false;
    {
        HttpClient client; // default 30 s / 60 s time-outs: only the abort ends the slow exchange
        for (const char* path : {"/slow", "/ok/queued"}) {
            auto* screen = new Screen(&deaths);
            client.send(server.url(path), screen, [&](const HttpResponse&) { handled = true; });
            screen->release();
        }
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (server.requests().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_FALSE(handled);
    EXPECT_EQ(deaths, 2);
}

} // namespace
