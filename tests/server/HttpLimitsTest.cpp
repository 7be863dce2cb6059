// The HTTP side as an attacker or a crowd meets it: oversized, slow and idle clients, many connections, a
// log nobody reads. Each limit answers at once and keeps serving everyone else.
#include "GameServer.h"
#include "RawClient.h"
#include "RequestLog.h"
#include "ServerProcess.h"
#include "TestServer.h"
#include "TestStores.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

const std::string kNews =
    "/quillnest/setusernews.php?id=al&game=g&name=Al&level=5&hero=3&tollgate=2&score=17&isWin=1";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class HttpLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TestStores::freshFolder("skylarken-limits");
        server_ = std::make_unique<TestServer>(TestStores::url("sqlite", folder_));
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(folder_);
    }
    bool newsStored() { return !server_->store().duelCandidates("bo", 5, 10).empty(); }

    fs::path folder_;
    std::unique_ptr<TestServer> server_;
};

TEST_F(HttpLimitsTest, OversizedRequestsAreRefusedAtOnceAndTheConnectionClosed) {
    struct Row {
        const char* what;
        std::string head; // sent first
        std::string rest; // sent after it unless the reply came first
        int status;
    };
    std::string chunked;
    for (int i = 0; i < 64; ++i) {
        chunked += "1000\r\n" + std::string(4096, 'x') + "\r\n";
    }
    chunked += "0\r\n\r\n";
    const Row rows[] = {
        {"headers over 8 KiB",
         "POST " + kNews + " HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", "", 431},
        {"a 10 GB body announced",
         "POST " + kNews + " HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000000\r\n\r\n",
         std::string(100000, 'x'), 413},
        {"a chunked body over 64 KiB",
         "POST " + kNews + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", chunked, 413},
        {"a counted body over 64 KiB",
         "POST " + kNews +
             " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(server::GameServer::kMaxBody + 1) +
             "\r\n\r\n" + std::string(server::GameServer::kMaxBody + 1, 'x'),
         "", 413},
    };
    for (const auto& row : rows) {
        RawClient client(server_->port());
        ASSERT_TRUE(client.connected());
        const auto start = Clock::now();
        client.send(row.head);
        std::string reply = client.readHeader(Millis(1000));
        if (reply.empty()) {
            client.send(row.rest);
            reply = client.readHeader(Millis(2000));
        }
        EXPECT_EQ(RawClient::status(reply), row.status) << row.what << ": " << reply.substr(0, 200);
        EXPECT_LT(secondsSince(start), 2.0) << row.what;
        client.readAll(Millis(2000));
        EXPECT_TRUE(client.closed()) << row.what;
    }
    EXPECT_FALSE(newsStored());
    // A body within the limit, chunked, is taken.
    RawClient client(server_->port());
    client.send("POST " + kNews + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" +
                std::string(16, 'x') + "\r\n0\r\n\r\n");
    EXPECT_EQ(RawClient::status(client.readHeader(Millis(2000))), 200);
    EXPECT_TRUE(newsStored());
}

TEST_F(HttpLimitsTest, RangeIsIgnoredEverywhere) {
    std::string ranges = "bytes=0-";
    for (int i = 0; i < 1000; ++i) {
        ranges += ",0-";
    }
    for (const std::string path : {"/rank", "/host/rankings", "/quillnest/notify.php?id=al&game=g"}) {
        RawClient plain(server_->port());
        plain.send("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        std::string expected = plain.readAll(Millis(2000));
        RawClient ranged(server_->port());
        ranged.send("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nRange: " + ranges +
                    "\r\n\r\n");
        std::string reply = ranged.readAll(Millis(2000));
        EXPECT_EQ(RawClient::status(reply), 200) << path;
        EXPECT_EQ(reply.size(), expected.size()) << path;
    }
}

// Slow clients, idle ones and kept-alive ones hold no thread: a normal request is answered at once, the slow
// ones get 408 when their time is up, the idle kept-alive one is closed.
TEST_F(HttpLimitsTest, SlowAndIdleClientsAreCutOffAndHoldUpNobody) {
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawClient>(server_->port()));
        slow.back()->send("GET /quillnest/notify.php?id=al&game=g HTTP/1.1\r\n");
    }
    std::vector<std::unique_ptr<RawClient>> idle;
    idle.reserve(200);
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<RawClient>(server_->port()));
    }
    RawClient keptAlive(server_->port());
    keptAlive.send("GET /quillnest/notify.php?id=al&game=g HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(RawClient::status(keptAlive.readHeader(Millis(2000))), 200);
    const auto start = Clock::now();

    // A header line every 0.8 s: each one keeps a per-read timeout from firing, never the request's deadline.
    double keptAliveClosedAt = 0;
    while (secondsSince(start) < 9.0) {
        auto tick = Clock::now();
        RawClient normal(server_->port());
        normal.send("GET /quillnest/notify.php?id=al&game=g HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(RawClient::status(normal.readHeader(Millis(500))), 200)
            << "at " << secondsSince(start) << " s";
        EXPECT_LT(secondsSince(tick), 0.5);
        for (auto& client : slow) {
            client->send("X-Slow: 1\r\n");
        }
        if (keptAliveClosedAt == 0) {
            keptAlive.readAll(Millis(800));
            if (keptAlive.closed()) {
                keptAliveClosedAt = secondsSince(start);
            }
        } else {
            std::this_thread::sleep_for(Millis(800));
        }
    }
    EXPECT_GT(keptAliveClosedAt, 4.0);
    EXPECT_LT(keptAliveClosedAt, 6.5);
    for (auto& client : slow) {
        std::string reply = client->readHeader(Millis(3000));
        EXPECT_EQ(RawClient::status(reply), 408) << reply;
        client->readAll(Millis(1000));
        EXPECT_TRUE(client->closed());
    }
    EXPECT_LT(secondsSince(start), 12.0);
    for (auto& client : idle) {
        client->readAll(Millis(100));
        EXPECT_TRUE(client->closed()); // nothing sent within 10 s of connecting
    }
}

TEST_F(HttpLimitsTest, MetricsCountRequestsConnectionsAndQueues) {
    for (int i = 0; i < 3; ++i) {
        server_->post("/quillnest/notify.php?id=al&game=g");
    }
    server_->post("/quillnest/notify.php?game=g");
    server_->get("/missing");
    RawClient idle(server_->port());
    TestServer::Reply reply;
    auto value = [&](const std::string& series) {
        std::smatch match;
        std::regex line("(^|\n)" + std::regex_replace(series, std::regex(R"([{}+.])"), R"(\$&)") +
                        " ([0-9.e+-]+)\n");
        return std::regex_search(reply.text, match, line) ? std::stod(match[2]) : -1.0;
    };
    // A request is counted once its reply is written and a connection once the server has taken it: both
    // may trail what the client has read by a moment. Each look at /metrics is counted too.
    int earlierLooks = 0;
    for (;; ++earlierLooks) {
        reply = server_->get("/metrics");
        ASSERT_EQ(reply.status, 200);
        const bool settled = value("skylarken_http_request_duration_seconds_count") == 5 + earlierLooks &&
                             value("skylarken_http_connections_open") == 2;
        if (settled || earlierLooks == 100) {
            break;
        }
        std::this_thread::sleep_for(Millis(20));
    }
    EXPECT_EQ(value("skylarken_http_requests_total{route=\"/quillnest/notify.php\",status=\"200\"}"), 3)
        << reply.text;
    EXPECT_EQ(value("skylarken_http_requests_total{route=\"/quillnest/notify.php\",status=\"400\"}"), 1);
    EXPECT_EQ(value("skylarken_http_requests_total{route=\"unmatched\",status=\"404\"}"), 1);
    EXPECT_EQ(value("skylarken_http_request_duration_seconds_count"), 5 + earlierLooks);
    EXPECT_EQ(value("skylarken_http_request_duration_seconds_bucket{le=\"+Inf\"}"), 5 + earlierLooks);
    EXPECT_EQ(value("skylarken_http_connections_open"), 2); // the test server's client and the idle one
    EXPECT_EQ(value("skylarken_http_connections_busy{state=\"handling\"}"), 1); // this very request
    EXPECT_EQ(value("skylarken_handler_queue_length"), 0);
    EXPECT_GE(value("skylarken_log_queue_length"), 0);
    EXPECT_EQ(value("skylarken_log_dropped_total"), 0);
}

class HttpProgramTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = TestStores::freshFolder("skylarken-http"); }
    void TearDown() override { fs::remove_all(folder_); }
    std::vector<std::string> args() const {
        return {"--listen", "127.0.0.1:0", "--data-dir", (folder_ / "data").string()};
    }
    fs::path folder_;
};

// The kernel completes connections into the listen queue while the server takes none: a backlog of 1,024
// or more holds them all.
TEST_F(HttpProgramTest, ListenBacklogHoldsAThousandConnectionsWhileTheServerIsBusy) {
    ServerProcess server(args(), (folder_ / "server.log").string());
    ASSERT_GT(server.port(), 0);
    ASSERT_EQ(server.signal(SIGSTOP), 0);
    constexpr int kConnections = 1000;
    std::vector<int> sockets;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < kConnections; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Non-blocking: the connection is still under way here; which ones got through is counted below.
        static_cast<void>(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address));
        sockets.push_back(fd);
    }
    int established = 0;
    const auto end = Clock::now() + Millis(2000);
    for (int fd : sockets) {
        pollfd ready{fd, POLLOUT, 0};
        auto left = std::chrono::duration_cast<Millis>(end - Clock::now()).count();
        int error = 0;
        socklen_t size = sizeof error;
        if (::poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0))) == 1 &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
            ++established;
        }
    }
    server.signal(SIGCONT);
    for (int fd : sockets) {
        ::close(fd);
    }
    EXPECT_EQ(established, kConnections);
}

// 10,000 connections are served; the next is closed at accept; once one goes, a new one is served again.
TEST_F(HttpProgramTest, TenThousandConnectionsAtMost) {
    const int needed = server::GameServer::kMaxConnections + 100;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < static_cast<rlim_t>(needed)) {
        GTEST_SKIP() << "this process may not open " << needed << " descriptors";
    }
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ServerProcess server(args(), (folder_ / "server.log").string());
    ASSERT_GT(server.port(), 0);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i + 1 < server::GameServer::kMaxConnections; ++i) {
        held.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(held.back()->connected()) << i;
    }
    // The last one allowed: it sees all of them.
    auto last = std::make_unique<RawClient>(server.port());
    std::string metrics;
    for (int tries = 0;
         tries < 50 && metrics.find("skylarken_http_connections_open 10000\n") == std::string::npos;
         ++tries) {
        last = std::make_unique<RawClient>(server.port());
        last->send("GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        metrics = last->readAll(Millis(2000));
        std::this_thread::sleep_for(Millis(20));
    }
    EXPECT_NE(metrics.find("skylarken_http_connections_open 10000\n"), std::string::npos) << metrics;
    // That one is closed by now; hold one more in its place, then the next is refused.
    held.push_back(std::make_unique<RawClient>(server.port()));
    std::this_thread::sleep_for(Millis(200));
    RawClient refused(server.port());
    refused.send("GET /quillnest/notify.php?id=al&game=g HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string reply = refused.readAll(Millis(2000));
    EXPECT_EQ(RawClient::status(reply), 0) << reply.substr(0, 100);
    EXPECT_TRUE(refused.closed());
    held.resize(held.size() - 100);
    bool served = false;
    for (int tries = 0; tries < 50 && !served; ++tries) {
        RawClient again(server.port());
        again.send("GET /quillnest/notify.php?id=al&game=g HTTP/1.1\r\nHost: x\r\n\r\n");
        served = RawClient::status(again.readHeader(Millis(1000))) == 200;
    }
    EXPECT_TRUE(served);
    RawClient counts(server.port());
    counts.send("GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    metrics = counts.readAll(Millis(2000));
    EXPECT_TRUE(std::regex_search(metrics, std::regex("\nskylarken_http_connections_refused_total [1-9]")))
        << metrics;
}

// Standard error is a pipe nobody reads: requests are answered all the same, and the lines that did not fit
// are counted.
TEST_F(HttpProgramTest, ALogNobodyReadsNeverHoldsUpARequest) {
    ServerProcess server(args(), "");
    ASSERT_GT(server.port(), 0);
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    client.set_read_timeout(2, 0);
    int answered = 0;
    // More lines than the pipe and the log's queue together hold.
    const int requests = static_cast<int>(server::RequestLog::kCapacity) + 4000;
    for (int i = 0; i < requests; ++i) {
        auto reply = client.Post("/quillnest/notify.php?id=al&game=g", "", "text/plain");
        if (!reply || reply->status != 200) {
            break;
        }
        ++answered;
    }
    EXPECT_EQ(answered, requests);
    auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    std::smatch dropped;
    ASSERT_TRUE(
        std::regex_search(metrics->body, dropped, std::regex("\nskylarken_log_dropped_total ([0-9]+)\n")));
    EXPECT_GT(std::stoll(dropped[1]), 0);
    int status = server.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
