/*
 * Drives the HTTP client against a loopback server and against a transport that the test answers
 * by hand. send queues a request, the client performs requests one at a time in order, and a
 * finished reply waits until dispatchPendingReply runs its handler, one reply per call, on the
 * calling thread. Until then the request counts as outstanding and keeps a reference on its
 * receiver. The tests poll readyReplyCount before they dispatch, so the speed of the transfers
 * does not affect the checks. Cancelling or destroying the client drops what is left without
 * calling handlers.
 */
#include "engine/io/HttpClient.h"

#include "engine/base/Ref.h"
#include "engine/io/HttpTransport.h"
#include "engine/runtime/Director.h"
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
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
using testsupport::LoopbackServer;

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
    // Short limits keep the failing cases quick: /slow takes 2 s to answer, well past 400 ms.
    HttpClientTest() {
        client_.setConnectTimeout(200ms);
        client_.setTimeout(400ms);
    }

    // Runs frames until n replies were handed over (or a generous deadline passes).
    void waitForReplies(std::size_t n) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // The loop only waits until the replies are ready; handing them over stays with the
        // caller. The deadline turns a lost reply into a failed check instead of a hang.
        while (client_.readyReplyCount() < n && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(client_.readyReplyCount(), n);
    }
    // One request, run to its reply.
    HttpResponse exchange(const std::string& url) {
        HttpResponse result;
        bool ran = false;
        // The handler writes to locals of this function, so it has to run before exchange returns.
        client_.send(url, nullptr, [&](const HttpResponse& response) {
            result = response;
            ran = true;
        });
        waitForReplies(1);
        EXPECT_TRUE(client_.dispatchPendingReply());
        EXPECT_TRUE(ran);
        return result;
    }

    // Members are destroyed in reverse order, so the client ends its transfers before the server
    // goes away.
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
    // Success means status 200 exactly: 201 and 302 complete the transfer and still fail. Status
    // and body are delivered in either case, and errorText is filled just for the failures.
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
    // The zeroed port asks the kernel for a free one, and getsockname then reads which it chose.
    // Closing the socket leaves a port number with no listener behind it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    std::string closedPort = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ok/x";

    // The limit also holds for the body kept from a failed exchange, which the loop checks for
    // each URL.
    client_.setMaxBodySize(std::size_t{64} * 1024);
    // A file URL has to fail even where that file exists, and text that is no URL has to come back
    // as a failed reply, so its handler still runs.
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

TEST_F(HttpClientTest, ARequestsOwnTimeLimitAppliesToItAlone) {
    client_.setTimeout(5s); // /slow answers after 2 s, well within the client's limit
    HttpResponse quick;
    client_.send(
        server_.url("/slow"), nullptr, [&](const HttpResponse& response) { quick = response; }, 100ms);
    HttpResponse patient;
    client_.send(server_.url("/slow"), nullptr, [&](const HttpResponse& response) { patient = response; });
    waitForReplies(2);
    client_.dispatchPendingReply();
    client_.dispatchPendingReply();
    EXPECT_FALSE(quick.succeeded);
    // Status 0 means that no HTTP answer arrived before the 100 ms ran out.
    EXPECT_EQ(quick.statusCode, 0);
    EXPECT_TRUE(patient.succeeded) << patient.errorText;
    EXPECT_EQ(patient.body, "late");
}

TEST_F(HttpClientTest, RepliesComeOnePerFrameInOrderOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> delivered;
    // The handler runs inside dispatchPendingReply, so the thread check also covers the request
    // that another thread sends.
    auto record = [&](const HttpResponse& response) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        delivered.push_back(std::to_string(response.statusCode) + " " + response.body);
    };
    client_.send(server_.url("/ok/1"), nullptr, record);
    client_.send(server_.url("/slow"), nullptr, record); // times out, yet keeps its place
    client_.send(server_.url("/status/404"), nullptr, record);
    // Joining straight away fixes this request's place as the fourth; the thread that sends it
    // does not affect where its reply is handed over.
    std::thread other([&] { client_.send(server_.url("/ok/4"), nullptr, record); });
    other.join();
    EXPECT_EQ(client_.outstandingCount(), 4u);
    waitForReplies(4);
    EXPECT_EQ(client_.outstandingCount(), 4u) << "a reply not handed over is still outstanding";

    for (std::size_t frame = 1; frame <= 4; ++frame) {
        EXPECT_TRUE(client_.dispatchPendingReply());
        EXPECT_EQ(delivered.size(), frame);
        // Handing a reply over is what lowers the count, one per call: 3, 2, 1, 0.
        EXPECT_EQ(client_.outstandingCount(), 4u - frame);
    }
    EXPECT_FALSE(client_.dispatchPendingReply());
    EXPECT_EQ(client_.outstandingCount(), 0u);
    // The entry "0 " is the timed-out request: status 0, the space and an empty body.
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
    // send takes its own reference on the receiver, so the release below brings the count from 2
    // to 1 instead of deleting it. That last reference goes after the handler has returned, which
    // is why deaths is still 0 inside it and 1 after the dispatch.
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
    // Director::step hands over replies of this shared client, so a client local to the test would
    // not do.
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
    // Both replies are ready before the first step, so a step that emptied the whole queue would
    // show up as two deliveries.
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
        // Waits until the server has seen /slow, so that the destructor meets one transfer under
        // way and one request queued behind it.
        while (server.requests().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    }
    // Leaving the scope dropped both requests without a handler call and gave up both receivers,
    // the queued one included.
    EXPECT_FALSE(handled);
    EXPECT_EQ(deaths, 2);
}

TEST(HttpClientShutdownTest, CancellingReleasesEverythingNowAndLaterRequestsAreServed) {
    LoopbackServer server;
    int deaths = 0;
    bool handled = false;
    HttpClient client;
    auto send = [&](const char* path) {
        auto* screen = new Screen(&deaths);
        client.send(server.url(path), screen, [&](const HttpResponse&) { handled = true; });
        screen->release();
    };
    auto until = [](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    };
    // One reply waiting for its frame, one slow transfer under way, one request queued behind it.
    send("/ok/undelivered");
    until([&] { return client.readyReplyCount() == 1; });
    send("/slow");
    send("/ok/queued");
    // The server has now seen /ok/undelivered and /slow; /ok/queued cannot start before /slow
    // ends.
    until([&] { return server.requests().size() == 2; });
    client.cancelAll();
    EXPECT_FALSE(handled);
    // All three receivers are released inside cancelAll, whatever stage their request had reached,
    // and not at a later frame.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(client.outstandingCount(), 0u);

    HttpResponse after;
    client.send(server.url("/ok/after"), nullptr, [&](const HttpResponse& response) { after = response; });
    until([&] { return client.readyReplyCount() == 1; });
    // The single ready reply has to be the new one; a reply left over from before the cancel would
    // be handed over first and leave after unset.
    EXPECT_TRUE(client.dispatchPendingReply());
    EXPECT_TRUE(after.succeeded);
}

// A transport that answers when the test says, on the test's thread, as the browser's fetch does.
class ManualTransport final : public engine::HttpTransport {
public:
    // Keeps the arguments of one perform call, so that the test can finish the exchange later by
    // calling done.
    struct Started {
        std::string url;
        Limits limits;
        Done done;
    };

    // The client owns the transport, so the test sees what happened through these pointers to its
    // own locals, which have to outlive the client.
    explicit ManualTransport(std::vector<Started>* started, int* cancels)
        : started_(started), cancels_(cancels) {}
    // With false the client calls perform straight from send, which is why the tests find the
    // exchange recorded without waiting.
    bool blocks() const override { return false; }
    // Returning without calling done leaves the exchange under way, and the client holds the next
    // request back until done is called.
    void perform(const std::string& url, const Limits& limits, const std::atomic<bool>&, Done done) override {
        started_->push_back({url, limits, std::move(done)});
    }
    // Counts the call and leaves the recorded done in place, so a test can still answer after the
    // cancel.
    void cancel() override { ++*cancels_; }

private:
    std::vector<Started>* started_;
    int* cancels_;
};

// Follows the client's rule that only status 200 succeeds. errorText is left at its default, for
// failures too.
HttpResponse answer(int status, std::string body) {
    HttpResponse response;
    response.statusCode = status;
    response.succeeded = status == 200;
    response.body = std::move(body);
    return response;
}

TEST(HttpClientAsyncTransportTest, ExchangesStartOneAtATimeInOrderAndAnswerThroughTheFrame) {
    // Declared before the client, because the client's transport writes to both for as long as it
    // lives.
    std::vector<ManualTransport::Started> started;
    int cancels = 0;
    HttpClient client(std::make_unique<ManualTransport>(&started, &cancels));
    client.setTimeout(900ms);
    std::vector<std::string> delivered;
    auto record = [&](const HttpResponse& response) { delivered.push_back(response.body); };
    client.send("http://127.0.0.1:1/a", nullptr, record);
    client.send("http://127.0.0.1:1/b", nullptr, record, 50ms);
    ASSERT_EQ(started.size(), 1u); // the second waits for the first
    EXPECT_EQ(started[0].limits.timeoutMs, 900);
    EXPECT_EQ(client.outstandingCount(), 2u);

    started[0].done(answer(200, "first"));
    // The second exchange has started by the time done returns; it does not wait for the first
    // reply to be handed over.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].url, "http://127.0.0.1:1/b");
    EXPECT_EQ(started[1].limits.timeoutMs, 50); // its own limit, the shorter one
    EXPECT_TRUE(delivered.empty());             // handlers run only when the frame hands replies over
    started[1].done(answer(404, "second"));
    EXPECT_TRUE(client.dispatchPendingReply());
    EXPECT_TRUE(client.dispatchPendingReply());
    EXPECT_FALSE(client.dispatchPendingReply());
    EXPECT_EQ(delivered, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(client.outstandingCount(), 0u);
}

TEST(HttpClientAsyncTransportTest, CancellingDropsTheExchangeUnderWayAndALateAnswerIsIgnored) {
    std::vector<ManualTransport::Started> started;
    int cancels = 0;
    int deaths = 0;
    bool handled = false;
    HttpClient client(std::make_unique<ManualTransport>(&started, &cancels));
    // The first request reaches the transport at once and the second waits in the client, so
    // started holds one element after the loop.
    for (const char* path : {"/under-way", "/queued"}) {
        auto* screen = new Screen(&deaths);
        client.send(std::string("http://127.0.0.1:1") + path, screen,
                    [&](const HttpResponse&) { handled = true; });
        screen->release();
    }
    client.cancelAll();
    // The transport is told once, for the exchange under way; the queued request never got that
    // far, yet its receiver is released as well.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(client.outstandingCount(), 0u);

    // The answer belongs to a cancelled exchange whose receiver is already deleted, so it must
    // neither become a reply nor run the handler.
    started[0].done(answer(200, "late"));
    EXPECT_FALSE(client.dispatchPendingReply());
    EXPECT_FALSE(handled);

    client.send("http://127.0.0.1:1/after", nullptr, [&](const HttpResponse&) { handled = true; });
    // The count goes from 1 to 2 because /queued never started, so index 1 is the new request. The
    // late answer did not block it.
    ASSERT_EQ(started.size(), 2u);
    started[1].done(answer(200, "after"));
    EXPECT_TRUE(client.dispatchPendingReply());
    EXPECT_TRUE(handled);
}

} // namespace
