// The program itself, as ./run play, the scenarios and a deployment start it.
#include "PostgresCluster.h"
#include "ServerProcess.h"
#include "SqliteConnection.h"
#include "TestStores.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ServerProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TestStores::freshFolder("skylarken-program");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string log() const { return (folder_ / "server.log").string(); }

    fs::path folder_;
};

TEST_F(ServerProgramTest, ServesLogsAndStopsCleanlyOnSigterm) {
    for (int signal : {SIGTERM, SIGINT}) {
        ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", (folder_ / "data").string()}, log());
        ASSERT_GT(server.port(), 0) << server.firstLine();
        httplib::Client client("127.0.0.1", server.port());
        auto reply = client.Post("/quillnest/setusernews.php?id=al&game=g&name=secret&level=5&hero=3&tollgate=2"
                                 "&score=17&isWin=1",
                                 "", "text/plain");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(client.Get("/missing")->status, 404);
        int status = server.stop(signal);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_TRUE(fs::exists(folder_ / "data/skylarken-server.db"));
    std::ifstream in(log());
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::regex_search(all, std::regex("(^|\n)POST /quillnest/setusernews.php 200 [0-9]+\n"))) << all;
    EXPECT_TRUE(std::regex_search(all, std::regex("(^|\n)GET /missing 404 [0-9]+\n"))) << all;
    EXPECT_EQ(all.find("secret"), std::string::npos); // the query holds names: never logged
}

TEST_F(ServerProgramTest, RefusesBadFlagsAndMissingData) {
    struct Row {
        std::vector<std::string> args;
        int status;
    };
    const Row rows[] = {
        {{"--listen", "127.0.0.1"}, 2},
        {{"--listen", "127.0.0.1:99999"}, 2},
        {{"--bogus", "1"}, 2},
        {{"--listen"}, 2},
        {{"--listen", "127.0.0.1:0", "--npcs", "/nonexistent.json"}, 1},
        {{"--listen", "127.0.0.1:0", "--db", "postgresql://nobody@127.0.0.1:1/none"}, 1},
    };
    for (const auto& row : rows) {
        ServerProcess server(row.args, log());
        EXPECT_EQ(server.port(), -1);
        int status = server.stop(0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.status) << row.args[0];
    }
}

TEST_F(ServerProgramTest, KilledWhileReportsArriveKeepsEveryAcknowledgedReport) {
    const std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", (folder_ / "data").string()};
    auto server = std::make_unique<ServerProcess>(args, log());
    ASSERT_GT(server->port(), 0);
    std::mutex mutex;
    std::set<long long> acknowledged;
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t, port = server->port()] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(5, 0);
            // Bounded: at most 2,000 reports per sender, and none once the server is gone.
            for (int i = 0; i < 2000 && !stop; ++i) {
                auto reply = client.Post("/quillnest/defend.php?id=killer" + std::to_string(t) +
                                             "&enemyId=victim&game=g&level=5&name=K&hero=3&tollgate=2&score=" +
                                             std::to_string(i),
                                         "", "text/plain");
                if (!reply) {
                    return;
                }
                if (reply->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged.insert(nlohmann::json::parse(reply->body)["incrementId"].get<long long>());
                }
            }
        });
    }
    // Kill it once a good number of reports went through.
    for (int wait = 0; wait < 1000; ++wait) {
        {
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 200) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int status = server->stop(SIGKILL);
    stop = true;
    for (auto& sender : senders) {
        sender.join();
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(acknowledged.size(), 200u);

    server = std::make_unique<ServerProcess>(args, log());
    ASSERT_GT(server->port(), 0) << "no restart after the kill: " << server->firstLine();
    httplib::Client client("127.0.0.1", server->port());
    EXPECT_EQ(client.Post("/quillnest/notify.php?id=victim&game=g", "", "text/plain")->body, "{\"notify\":1}");
    EXPECT_EQ(WEXITSTATUS(server->stop(SIGTERM)), 0);

    server::SqliteConnection store((folder_ / "data/skylarken-server.db").string());
    std::set<long long> stored;
    for (const auto& row : store.run("SELECT id FROM defences", {})) {
        stored.insert(std::get<std::int64_t>(row.at(0)));
    }
    for (long long id : acknowledged) {
        EXPECT_EQ(stored.count(id), 1u) << "acknowledged report " << id << " is lost";
    }
}

// Two server processes over one PostgreSQL database are one server: players talking to different
// processes are matched with each other.
TEST(PostgresServerProgramTest, TwoProcessesOnOneDatabaseMatchTheirPlayers) {
    PostgresCluster* cluster = PostgresCluster::get();
    if (!cluster) {
        GTEST_SKIP() << PostgresCluster::reason();
    }
    fs::path folder = TestStores::freshFolder("skylarken-two");
    std::string db = cluster->freshDatabase();
    ServerProcess first({"--listen", "127.0.0.1:0", "--db", db}, (folder / "first.log").string());
    ServerProcess second({"--listen", "127.0.0.1:0", "--db", db}, (folder / "second.log").string());
    ASSERT_GT(first.port(), 0) << first.firstLine();
    ASSERT_GT(second.port(), 0) << second.firstLine();
    httplib::Client toFirst("127.0.0.1", first.port());
    httplib::Client toSecond("127.0.0.1", second.port());
    auto poll = [](httplib::Client& client, const std::string& id, int from) {
        auto reply = client.Post("/quillnest/worldrace/getpkinfo.php?game=g&id=" + id + "&region=2&from=" +
                                     std::to_string(from) + "&name=N" + id + "&heroId=5&isOnline=0&lv=4",
                                 "", "text/plain");
        return reply ? nlohmann::json::parse(reply->body) : nlohmann::json();
    };
    EXPECT_EQ(poll(toFirst, "al", 1)["online"], 0);
    auto forBo = poll(toSecond, "bo", 1);
    EXPECT_EQ(forBo["online"], 1);
    EXPECT_EQ(forBo["isNPC"], 0);
    EXPECT_EQ(forBo["id"], "al");
    auto forAl = poll(toFirst, "al", 0);
    EXPECT_EQ(forAl["online"], 1);
    EXPECT_EQ(forAl["id"], "bo");
    EXPECT_EQ(forAl["name"], "Nbo");

    // A result sent to one process sets the badge the other answers.
    ASSERT_EQ(toSecond
                  .Post("/quillnest/worldrace/setpkinfo.php?game=g&id=bo&vsId=al&region=2&level=4&name=Nbo&vsName=Nal"
                        "&score=12&vsScore=8&heroId=5&vsHeroId=5&isWin=1",
                        "", "text/plain")
                  ->status,
              200);
    EXPECT_EQ(toFirst.Post("/quillnest/worldrace/notify.php?game=g&id=al", "", "text/plain")->body, "{\"notify\":1}");
    EXPECT_EQ(WEXITSTATUS(first.stop(SIGTERM)), 0);
    EXPECT_EQ(WEXITSTATUS(second.stop(SIGTERM)), 0);
    fs::remove_all(folder);
}

} // namespace
