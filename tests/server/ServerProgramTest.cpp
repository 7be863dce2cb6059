// The program itself, as ./run play, the scenarios and a deployment start it.
#include "PostgresCluster.h"
#include "ServerProcess.h"
#include "SqliteConnection.h"
#include "TestStores.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder for the data and the log. Servers started in a test with the
// same log() path append to one file, so it covers all their runs. A server still running when a
// test body returns early is killed by its destructor before TearDown removes the folder beneath
// it.
class ServerProgramTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = TestStores::freshFolder("skylarken-program"); }
    void TearDown() override { fs::remove_all(folder_); }

    std::string log() const { return (folder_ / "server.log").string(); }

    fs::path folder_;
};

// Goes through one whole server life per signal on the same data folder, so the second start also
// has to open the database the first one left behind. The log is read after both runs.
TEST_F(ServerProgramTest, ServesLogsAndStopsCleanlyOnSigterm) {
    for (int signal : {SIGTERM, SIGINT}) {
        // Port 0 lets the system pick a free port, and the server's first line tells which one it
        // got. Tests running side by side therefore do not collide.
        ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", (folder_ / "data").string()}, log());
        ASSERT_GT(server.port(), 0) << server.firstLine();
        httplib::Client client("127.0.0.1", server.port());
        auto reply =
            client.Post("/quillnest/setusernews.php?id=al&game=g&name=secret&level=5&hero=3&tollgate=2"
                        "&score=17&isWin=1",
                        "", "text/plain");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(client.Get("/missing")->status, 404);
        int status = server.stop(signal);
        // WEXITSTATUS means something only after a normal exit, so a server killed by the signal
        // itself must be ruled out first.
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_TRUE(fs::exists(folder_ / "data/skylarken-server.db"));
    std::ifstream in(log());
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The pattern covers a whole log line, from line start to newline: method, path, status and a
    // number. A query string after ".php" would break the match, as the status has to follow
    // directly.
    EXPECT_TRUE(std::regex_search(all, std::regex("(^|\n)POST /quillnest/setusernews.php 200 [0-9]+\n")))
        << all;
    EXPECT_TRUE(std::regex_search(all, std::regex("(^|\n)GET /missing 404 [0-9]+\n"))) << all;
    EXPECT_EQ(all.find("secret"), std::string::npos); // the query holds names: never logged
}

// Each row is a start that has to end before a LISTENING line appears. Status 2 stands for a
// command line that cannot be used, such as port 99999, which is above 65535, or a flag without
// its value. Status 1 stands for well-formed flags that name data the server cannot open.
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
        // Signal 0 delivers nothing, so stop only waits and the status is the program's own exit.
        // This relies on the program ending by itself.
        int status = server.stop(0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.status) << row.args[0];
    }
}

// One kind of report the game sends after a round: its address for the i-th report of a burst, and a query
// that answers 1 when that report, acknowledged with reply, is in the store.
struct ReportKind {
    const char* name;
    std::function<std::string(int i)> url;
    // Gives SQL and its parameters. The reply is passed in because some rows can be found only by
    // what the server answered, such as the id it assigned.
    std::function<std::pair<std::string, std::vector<server::SqlValue>>(int i, const nlohmann::json& reply)>
        stored;
};

// The revenge entry keeps a reference to revengeIds, so the caller's vector must outlive the
// returned list. The order of entries counts too: the full disk test uses positions 0 and 1 as
// defence and score news, and compares them with the tables of those names.
std::vector<ReportKind> reportKinds(const std::vector<std::int64_t>& revengeIds) {
    return {
        {"defence",
         [](int i) {
             return "/quillnest/"
                    "defend.php?id=killer&enemyId=victim&game=g&level=5&name=K&hero=3&tollgate=2&score=" +
                    std::to_string(i);
         },
         [](int, const nlohmann::json& reply) {
             // All defences share the same two players, so the record is looked up by the
             // incrementId from the reply.
             return std::make_pair(
                 std::string("SELECT COUNT(*) FROM defences WHERE id = ? AND player = 'killer'"),
                 std::vector<server::SqlValue>{reply["incrementId"].get<std::int64_t>()});
         }},
        {"score news",
         [](int i) {
             return "/quillnest/setusernews.php?id=news" + std::to_string(i) +
                    "&game=g&name=N&level=5&hero=3&tollgate=2&score=" + std::to_string(i) + "&isWin=1";
         },
         [](int i, const nlohmann::json&) {
             // Both player and score carry i: report 7 is the row of player news7 with score 7.
             return std::make_pair(
                 std::string("SELECT COUNT(*) FROM news WHERE player = ? AND score = ?"),
                 std::vector<server::SqlValue>{"news" + std::to_string(i), std::int64_t{i}});
         }},
        {"race result",
         [](int i) {
             return "/quillnest/worldrace/"
                    "setpkinfo.php?game=g&id=racer&vsId=rival&region=1&level=5&name=R&vsName=V"
                    "&score=" +
                    std::to_string(i) + "&vsScore=3&heroId=3&vsHeroId=4&isWin=1";
         },
         [](int i, const nlohmann::json&) {
             // The player is the same throughout, so the score alone tells one race result from
             // the next.
             return std::make_pair(
                 std::string("SELECT COUNT(*) FROM race_results WHERE player = 'racer' AND score = ?"),
                 std::vector<server::SqlValue>{std::int64_t{i}});
         }},
        // Players joining the world race one after the other: every second one is told a partner, the one
        // before it, and the pairing the server made must be kept like any report.
        {"race pairing",
         [](int i) {
             return "/quillnest/worldrace/getpkinfo.php?game=g&id=joiner" + std::to_string(i) +
                    "&region=1&from=1&name=J&heroId=3&isOnline=0&lv=5";
         },
         [](int i, const nlohmann::json& reply) {
             const std::string id = "joiner" + std::to_string(i);
             // A joiner told no partner must be found in the queue. The lookup runs after the
             // burst, so the row has to be there even when a later joiner was paired with this
             // one.
             if (reply["online"] != 1) {
                 return std::make_pair(std::string("SELECT COUNT(*) FROM race_queue WHERE player = ?"),
                                       std::vector<server::SqlValue>{id});
             }
             // The pairing is checked from the side of the player who was told about it: if
             // joiner1 is answered with joiner0, the row has player joiner1 and partner joiner0.
             return std::make_pair(
                 std::string("SELECT COUNT(*) FROM race_pairings WHERE player = ? AND partner = ?"),
                 std::vector<server::SqlValue>{id, reply["id"].get<std::string>()});
         }},
        {"revenge",
         [&revengeIds](int i) {
             // Report i answers the i-th prepared record, so i must stay below the number of ids;
             // at() throws past the end.
             return "/quillnest/"
                    "enemy.php?id=avenger&game=g&level=5&name=M&isWin=1&enemyId=maker&incrementId=" +
                    std::to_string(revengeIds.at(static_cast<std::size_t>(i)));
         },
         [&revengeIds](int i, const nlohmann::json&) {
             // This reads the flag itself and not a count, so 1 means the record exists and is
             // avenged, while 0 means the revenge was lost.
             return std::make_pair(std::string("SELECT avenged FROM defences WHERE id = ?"),
                                   std::vector<server::SqlValue>{revengeIds.at(static_cast<std::size_t>(i))});
         }},
    };
}

// Returns the first column of the first row. No row gives -1, which keeps a missing record apart
// from a flag or count of 0; a column that is not an integer makes std::get throw.
std::int64_t single(server::SqliteConnection& store,
                    const std::pair<std::string, std::vector<server::SqlValue>>& q) {
    auto rows = store.run(q.first, q.second);
    return rows.empty() ? -1 : std::get<std::int64_t>(rows.at(0).at(0));
}

// The defence records that maker made against avenger, for the revenge reports to answer.
std::vector<std::int64_t> defencesToAvenge(int port, int count) {
    httplib::Client client("127.0.0.1", port);
    std::vector<std::int64_t> ids;
    for (int i = 0; i < count; ++i) {
        auto reply = client.Post("/quillnest/defend.php?id=maker&enemyId=avenger&game=g&level=5&name=M&hero=3"
                                 "&tollgate=2&score=1",
                                 "", "text/plain");
        // Stops at the first failure and returns a shorter list, so the caller has to check the
        // size before it relies on one id per report.
        if (!reply || reply->status != 200) break;
        ids.push_back(nlohmann::json::parse(reply->body)["incrementId"].get<std::int64_t>());
    }
    return ids;
}

// Opens the file directly, so callers stop the server first. SQLite answers the integrity check
// with the single row "ok" when it finds nothing wrong. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void expectStoreIntact(const fs::path& file) {
    server::SqliteConnection store(file.string());
    auto rows = store.run("PRAGMA integrity_check", {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0].at(0)), "ok");
}

// Five senders, one per kind of report, post at the same time until the server is killed without
// warning. A second server then opens the same folder, and after its orderly stop the test queries
// the database file itself. Only reports whose 200 reached the sender are held against the store;
// one cut off by the kill may have been stored or not, and both are accepted.
TEST_F(ServerProgramTest, KilledWhileReportsArriveKeepsEveryAcknowledgedReport) {
    const std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir",
                                           (folder_ / "data").string()};
    auto server = std::make_unique<ServerProcess>(args, log());
    ASSERT_GT(server->port(), 0);
    // The records to avenge are made before the burst, one for each revenge report, so that sender
    // stops at 400 where the others may go to 2000.
    const std::vector<std::int64_t> revengeIds = defencesToAvenge(server->port(), 400);
    ASSERT_EQ(revengeIds.size(), 400u);
    const auto kinds = reportKinds(revengeIds);

    struct Acknowledged {
        int i;
        nlohmann::json reply;
    };
    // Guards acknowledged, which the senders fill while the main thread looks at the sizes. After
    // the joins it is read without the lock.
    std::mutex mutex;
    std::vector<std::vector<Acknowledged>> acknowledged(kinds.size());
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // k and the port are copied, as k changes with the loop and the server object is later
        // replaced. Everything else is taken by reference, so the threads must be joined before
        // these locals go.
        senders.emplace_back([&, k, port = server->port()] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(5, 0);
            // Bounded: at most 2,000 reports per sender (one each for the records to avenge), none once the
            // server is gone.
            const int count =
                kinds[k].name == std::string("revenge") ? static_cast<int>(revengeIds.size()) : 2000;
            for (int i = 0; i < count && !stop; ++i) {
                auto reply = client.Post(kinds[k].url(i), "", "text/plain");
                // No reply means the connection failed or broke, so the fate of this report is
                // unknown and it is not recorded.
                if (!reply) {
                    return;
                }
                if (reply->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged[k].push_back({i, nlohmann::json::parse(reply->body)});
                }
            }
        });
    }
    // Killed once every kind has had a good number of reports through, while all of them keep coming.
    for (int wait = 0; wait < 1000; ++wait) {
        {
            // The inner block releases the lock before the sleep; held through it, the lock would
            // stop the senders from recording anything.
            std::lock_guard lock(mutex);
            if (std::all_of(acknowledged.begin(), acknowledged.end(),
                            [](const auto& a) { return a.size() >= 50; })) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // stop returns once the process is gone, so requests still open fail and their senders return.
    // The flag ends a sender that is between two requests.
    int status = server->stop(SIGKILL);
    stop = true;
    for (auto& sender : senders) {
        sender.join();
    }
    // Shows that the server lived until the SIGKILL and had not ended by itself during the burst.
    ASSERT_TRUE(WIFSIGNALED(status));

    // The new process starts before the assignment destroys the old object, so the old server must
    // already be stopped or two would use one data folder.
    server = std::make_unique<ServerProcess>(args, log());
    ASSERT_GT(server->port(), 0) << "no restart after the kill: " << server->firstLine();
    httplib::Client client("127.0.0.1", server->port());
    // The defence reports all named victim as the enemy, so the badge has to be on after the
    // restart.
    EXPECT_EQ(client.Post("/quillnest/notify.php?id=victim&game=g", "", "text/plain")->body,
              "{\"notify\":1}");
    EXPECT_EQ(WEXITSTATUS(server->stop(SIGTERM)), 0);

    const fs::path file = folder_ / "data/skylarken-server.db";
    expectStoreIntact(file);
    server::SqliteConnection store(file.string());
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        EXPECT_GE(acknowledged[k].size(), 50u) << kinds[k].name;
        for (const auto& report : acknowledged[k]) {
            // Exactly 1 is required: 0 or -1 means the report is gone, and 2 would mean it was
            // stored twice.
            EXPECT_EQ(single(store, kinds[k].stored(report.i, report.reply)), 1)
                << "acknowledged " << kinds[k].name << " " << report.i << " is lost";
        }
    }
}

// A full disk, as a cap on the size of every file the server writes: reports it cannot store get a 5xx and
// leave nothing behind, reads go on, and once there is room again the store opens whole with everything it
// acknowledged, before and during the shortage, and takes new reports.
TEST_F(ServerProgramTest, FullDiskAnswers5xxAndLeavesTheStoreWhole) {
    const std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir",
                                           (folder_ / "data").string()};
    const fs::path file = folder_ / "data/skylarken-server.db";
    const std::vector<std::int64_t> none;
    // Only the first two kinds are sent in this test, so the empty id list is never indexed.
    const auto kinds = reportKinds(none);
    struct Sent {
        std::size_t kind;
        int i;
        nlohmann::json reply;
    };
    std::vector<Sent> acknowledged;
    std::vector<Sent> refused;
    // Defences and score news in turn, i counting on across the runs so each report is told apart.
    auto send = [&](int port, int from, int to) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(5, 0);
        for (int i = from; i < to; ++i) {
            // Even numbers are defences and odd ones score news, so the 20 reports from 0 to 19
            // make ten of each.
            const std::size_t kind = static_cast<std::size_t>(i % 2);
            auto reply = client.Post(kinds[kind].url(i), "", "text/plain");
            // A failed ASSERT returns from this lambda only; the test continues with what was
            // recorded so far.
            ASSERT_TRUE(reply) << "no answer to " << kinds[kind].name << " " << i;
            if (reply->status == 200) {
                acknowledged.push_back({kind, i, nlohmann::json::parse(reply->body)});
            } else {
                // A status below 500 would blame the request, although the request is well formed
                // and only the room is missing.
                EXPECT_GE(reply->status, 500) << kinds[kind].name << " " << i << ": " << reply->body;
                refused.push_back({kind, i, nlohmann::json()});
            }
        }
    };

    auto server = std::make_unique<ServerProcess>(args, log());
    ASSERT_GT(server->port(), 0);
    send(server->port(), 0, 20);
    ASSERT_EQ(acknowledged.size(), 20u);
    // Stopped before the file is measured, so the size is that of a store no server is still
    // writing to.
    ASSERT_EQ(WEXITSTATUS(server->stop(SIGTERM)), 0);

    // Room for the store as it is and a few reports more in its journal, then none.
    const auto limit = std::max<long long>(static_cast<long long>(fs::file_size(file)), 64LL * 1024);
    // The cap holds for the log as well, since standard error goes to a file, so this run writes
    // to a fresh one that does not start with the earlier output.
    server = std::make_unique<ServerProcess>(args, (folder_ / "full.log").string(), limit);
    ASSERT_GT(server->port(), 0) << server->firstLine();
    send(server->port(), 20, 220);
    // Without a single refusal the cap was never reached, and the rest of the test would prove
    // nothing about a full disk.
    EXPECT_FALSE(refused.empty()) << "the cap of " << limit << " bytes never filled";
    httplib::Client client("127.0.0.1", server->port());
    auto badge = client.Post("/quillnest/notify.php?id=victim&game=g", "", "text/plain");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->status, 200);
    // The defences stored in the first run already set this badge, so a correct answer shows that
    // reads still reach the store.
    EXPECT_EQ(badge->body, "{\"notify\":1}");
    int status = server->stop(SIGTERM);
    // Both conditions are joined because a death by signal could otherwise be taken for exit
    // status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    server = std::make_unique<ServerProcess>(args, log());
    ASSERT_GT(server->port(), 0) << "no restart after the disk filled: " << server->firstLine();
    // Two numbers give one report of each kind, 220 as a defence and 221 as score news. The last
    // acknowledged one is 221 only if the news was stored.
    send(server->port(), 220, 222);
    EXPECT_EQ(acknowledged.back().i, 221) << "no new report stored once there is room";
    ASSERT_EQ(WEXITSTATUS(server->stop(SIGTERM)), 0);

    expectStoreIntact(file);
    server::SqliteConnection store(file.string());
    for (const auto& report : acknowledged) {
        EXPECT_EQ(single(store, kinds[report.kind].stored(report.i, report.reply)), 1)
            << "acknowledged " << kinds[report.kind].name << " " << report.i << " is lost";
    }
    // A refused report leaves no trace: the store holds exactly the acknowledged ones.
    auto count = [&](const char* sql) { return std::get<std::int64_t>(store.run(sql, {}).at(0).at(0)); };
    // Counts what was acknowledged per kind, over all three runs, to set against the full size of
    // each table.
    const auto acknowledgedOf = [&](std::size_t kind) {
        return static_cast<std::int64_t>(std::count_if(acknowledged.begin(), acknowledged.end(),
                                                       [kind](const Sent& s) { return s.kind == kind; }));
    };
    // The test writes no other defences or news, so a larger count means a refused report was
    // stored after all, and a smaller one that an acknowledged report is missing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM defences"), acknowledgedOf(0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM news"), acknowledgedOf(1));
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
    // The constructor returns only after the first line of output, so these two starts follow one
    // another. Starts that overlap are left to the next test.
    ServerProcess first({"--listen", "127.0.0.1:0", "--db", db}, (folder / "first.log").string());
    ServerProcess second({"--listen", "127.0.0.1:0", "--db", db}, (folder / "second.log").string());
    ASSERT_GT(first.port(), 0) << first.firstLine();
    ASSERT_GT(second.port(), 0) << second.firstLine();
    httplib::Client toFirst("127.0.0.1", first.port());
    httplib::Client toSecond("127.0.0.1", second.port());
    // The name sent is "N" followed by the id, so bo appears to others as "Nbo". Without a reply
    // the result is a null JSON value, whose fields compare unequal to what is expected, so the
    // checks fail and do not crash.
    auto poll = [](httplib::Client& client, const std::string& id, int from) {
        auto reply = client.Post("/quillnest/worldrace/getpkinfo.php?game=g&id=" + id + "&region=2&from=" +
                                     std::to_string(from) + "&name=N" + id + "&heroId=5&isOnline=0&lv=4",
                                 "", "text/plain");
        return reply ? nlohmann::json::parse(reply->body) : nlohmann::json();
    };
    // al asks first on a fresh database, so there is nobody to be matched with yet.
    EXPECT_EQ(poll(toFirst, "al", 1)["online"], 0);
    // bo asks the other process and must still be given al, who is known only through the shared
    // database; isNPC 0 shows that this is a real player.
    auto forBo = poll(toSecond, "bo", 1);
    EXPECT_EQ(forBo["online"], 1);
    EXPECT_EQ(forBo["isNPC"], 0);
    EXPECT_EQ(forBo["id"], "al");
    // The match was made in the second process, and al learns of it from the first, with bo's id
    // and name.
    auto forAl = poll(toFirst, "al", 0);
    EXPECT_EQ(forAl["online"], 1);
    EXPECT_EQ(forAl["id"], "bo");
    EXPECT_EQ(forAl["name"], "Nbo");

    // A result sent to one process sets the badge the other answers.
    ASSERT_EQ(
        toSecond
            .Post(
                "/quillnest/worldrace/setpkinfo.php?game=g&id=bo&vsId=al&region=2&level=4&name=Nbo&vsName=Nal"
                "&score=12&vsScore=8&heroId=5&vsHeroId=5&isWin=1",
                "", "text/plain")
            ->status,
        200);
    // al is the vsId of the result that bo sent, so the badge is al's, asked for at the process
    // that did not receive the result.
    EXPECT_EQ(toFirst.Post("/quillnest/worldrace/notify.php?game=g&id=al", "", "text/plain")->body,
              "{\"notify\":1}");
    EXPECT_EQ(WEXITSTATUS(first.stop(SIGTERM)), 0);
    EXPECT_EQ(WEXITSTATUS(second.stop(SIGTERM)), 0);
    fs::remove_all(folder);
}

// Servers started together on an empty database all come up: the schema is migrated by one at a time.
TEST(PostgresServerProgramTest, ServersStartedTogetherOnAnEmptyDatabaseAllComeUp) {
    PostgresCluster* cluster = PostgresCluster::get();
    if (!cluster) {
        GTEST_SKIP() << PostgresCluster::reason();
    }
    fs::path folder = TestStores::freshFolder("skylarken-together");
    // Every round takes a new database, since only the first servers to reach one find it without
    // a schema.
    for (int round = 0; round < 3; ++round) {
        const std::string db = cluster->freshDatabase();
        // The slots exist before the threads start and each thread fills only its own, so no lock
        // is needed as long as the vector is not resized.
        std::vector<std::unique_ptr<ServerProcess>> servers(4);
        std::vector<std::thread> starts;
        for (std::size_t i = 0; i < servers.size(); ++i) {
            // i is copied because the loop changes it. db belongs to the round and is captured by
            // reference, so the joins have to come before the round ends.
            starts.emplace_back([&, i] {
                // The constructor blocks until the server has printed its first line, so starts
                // made one after another on a single thread would not overlap.
                servers[i] = std::make_unique<ServerProcess>(
                    std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", db},
                    (folder / ("server" + std::to_string(i) + ".log")).string());
            });
        }
        for (auto& start : starts) {
            start.join();
        }
        for (auto& server : servers) {
            // The first line and the log are added to the message, as they hold what a failed
            // start had to say. The servers are not stopped here; their destructors kill them at
            // the end of the round.
            EXPECT_GT(server->port(), 0) << "round " << round << ": " << server->firstLine() << server->log();
        }
    }
    fs::remove_all(folder);
}

// A database restart breaks every pooled connection: the next requests reopen one and are answered.
TEST(PostgresServerProgramTest, ARestartOfTheDatabaseCostsNoRequest) {
    PostgresCluster* cluster = PostgresCluster::get();
    if (!cluster) {
        GTEST_SKIP() << PostgresCluster::reason();
    }
    fs::path folder = TestStores::freshFolder("skylarken-restart");
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", cluster->freshDatabase()},
                         (folder / "server.log").string());
    ASSERT_GT(server.port(), 0) << server.firstLine();
    httplib::Client client("127.0.0.1", server.port());
    // Reopening a connection after the restart may take a while, so the client waits up to ten
    // seconds for an answer.
    client.set_read_timeout(10, 0);
    const std::string news =
        "/quillnest/setusernews.php?id=al&game=g&name=Al&level=5&hero=3&tollgate=2&score=17"
        "&isWin=1";
    // Several connections in the pool, all of them broken by the restart.
    std::vector<std::thread> warm;
    warm.reserve(4);
    // Each thread has its own client, so the requests can overlap and occupy several database
    // connections at once. Their answers are not checked, as they serve only to fill the pool.
    for (int i = 0; i < 4; ++i) {
        warm.emplace_back([&] {
            httplib::Client parallel("127.0.0.1", server.port());
            parallel.Post("/quillnest/notify.php?id=al&game=g", "", "text/plain");
        });
    }
    for (auto& thread : warm) {
        thread.join();
    }
    // The same request is sent again after the restart, so its success here means that a later
    // failure comes from the restart.
    ASSERT_EQ(client.Post(news, "", "text/plain")->status, 200);
    ASSERT_TRUE(cluster->restart());
    // The requests go one at a time, with the news, a write, as the first to meet the broken
    // connections. The test sends none of them twice, so each has to get its 200 from a single
    // call.
    for (const std::string& request : {news, std::string("/quillnest/notify.php?id=al&game=g"),
                                       std::string("/quillnest/getpkinfo.php?game=g&id=bo&level=5")}) {
        auto reply = client.Post(request, "", "text/plain");
        ASSERT_TRUE(reply) << request;
        EXPECT_EQ(reply->status, 200) << request << " " << reply->body;
    }
    // A normal exit is expected here too, so the lost connections must not keep the server from
    // stopping in order.
    EXPECT_EQ(WEXITSTATUS(server.stop(SIGTERM)), 0);
    fs::remove_all(folder);
}

} // namespace
