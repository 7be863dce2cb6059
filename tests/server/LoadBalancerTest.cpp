// The deployment server/README.md describes: server processes over one PostgreSQL database behind nginx
// on loopback, matchmaking polls spread over them, every pairing seen by both players.
#include "Nginx.h"
#include "PostgresCluster.h"
#include "ServerProcess.h"
#include "TestStores.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Each of 16 threads polls for its own ten players through nginx and records who was paired with
// whom. Once all threads have ended, the main thread checks that the pairs are mutual across the
// whole run. Nothing is checked while the polls are in flight, since one player of a pair can
// learn of it before the other.
TEST(PostgresLoadBalancerTest, ProcessesBehindNginxPairEveryPlayerWithOnePartnerWhoSeesItToo) {
    PostgresCluster* cluster = PostgresCluster::get();
    if (!cluster) {
        GTEST_SKIP() << PostgresCluster::reason();
    }
    if (!fs::exists(Nginx::kProgram)) {
        GTEST_SKIP() << "load balancer tests skipped: no " << Nginx::kProgram;
    }
    const fs::path folder = TestStores::freshFolder("skylarken-balanced");
    const std::string db = cluster->freshDatabase();
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        // Port 0 lets the system choose, so the real port is known only from port() once the
        // process is up. nginx needs these ports in its configuration, so it is created after the
        // loop.
        servers.push_back(
            std::make_unique<ServerProcess>(std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", db},
                                            (folder / ("server" + std::to_string(i) + ".log")).string()));
        ASSERT_GT(servers.back()->port(), 0) << servers.back()->firstLine();
        ports.push_back(servers.back()->port());
    }
    Nginx nginx(folder / "nginx", ports);
    ASSERT_TRUE(nginx.up()) << "nginx did not start; see " << (folder / "nginx/logs/error.log").string();

    // 16 clients, 10 players each, two regions: every player polls until it has a partner, the sixth poll
    // being the last (an NPC then).
    constexpr int kClients = 16;
    constexpr int kPlayers = 10;
    constexpr int kPolls = 6;
    // Guards partnerOf and npcs, which all client threads write. After the joins the main thread
    // reads them without it.
    std::mutex mutex;
    std::map<std::string, std::string> partnerOf;
    std::map<std::string, int> npcs;
    std::vector<std::thread> clients;
    clients.reserve(kClients);
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", nginx.port());
            client.set_read_timeout(10, 0);
            std::vector<bool> done(kPlayers, false);
            for (int poll = 0; poll < kPolls; ++poll) {
                for (int p = 0; p < kPlayers; ++p) {
                    if (done[static_cast<std::size_t>(p)]) {
                        continue;
                    }
                    const std::string id = "c" + std::to_string(c) + "p" + std::to_string(p);
                    // The first poll alone carries from=1 and the sixth alone isOnline=1. Player 7
                    // of client 3 is c3p7 in region 1 + 7 % 2 = 2, so each region gets 80 of the
                    // 160 players.
                    auto reply = client.Post(
                        "/quillnest/worldrace/getpkinfo.php?game=g&id=" + id +
                            "&region=" + std::to_string(1 + p % 2) + "&from=" + (poll == 0 ? "1" : "0") +
                            "&name=N&heroId=3&isOnline=" + (poll + 1 == kPolls ? "1" : "0") + "&lv=5",
                        "", "text/plain");
                    // A failed ASSERT returns from this lambda only: this client stops while the
                    // others go on, and its unfinished players are then missing from the total
                    // below.
                    ASSERT_TRUE(reply && reply->status == 200) << id;
                    auto body = nlohmann::json::parse(reply->body);
                    if (body["online"] != 1) {
                        continue;
                    }
                    done[static_cast<std::size_t>(p)] = true;
                    // Taken after the reply has arrived, so the requests of different clients
                    // still overlap.
                    std::lock_guard lock(mutex);
                    if (body["isNPC"] == 1) {
                        ++npcs[id];
                    } else {
                        partnerOf[id] = body["id"].get<std::string>();
                    }
                }
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    // More than 80 of the 160 players need a real partner; with NPCs for everyone the loop below
    // would have nothing to check.
    EXPECT_GT(partnerOf.size(), static_cast<std::size_t>(kClients * kPlayers / 2));
    int oneSided = 0;
    for (const auto& [player, partner] : partnerOf) {
        EXPECT_NE(player, partner) << "paired with itself";
        auto back = partnerOf.find(partner);
        // A partner missing from the map either got an NPC or never finished.
        if (back == partnerOf.end() || back->second != player) {
            ++oneSided;
            ADD_FAILURE() << player << " was paired with " << partner << ", who "
                          << (back == partnerOf.end() ? "never heard of it" : "got " + back->second);
        }
    }
    EXPECT_EQ(oneSided, 0);
    // done stops a player's polls after its first result, so a player is in one map at most, and a
    // sum of 160 means nobody was left without a result.
    EXPECT_EQ(partnerOf.size() + npcs.size(), static_cast<std::size_t>(kClients * kPlayers));
    // nginx spread the polls over every process.
    for (auto& server : servers) {
        EXPECT_NE(server->log().find("POST /quillnest/worldrace/getpkinfo.php 200"), std::string::npos);
        EXPECT_EQ(WEXITSTATUS(server->stop(SIGTERM)), 0);
    }
    // A failed ASSERT in the test body returns before this, which keeps the server and nginx logs
    // for reading.
    fs::remove_all(folder);
}

} // namespace
