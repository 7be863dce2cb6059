// The game server under load over loopback: a fixed number of requests from 8 or 256 client connections
// (keep-alive, one thread each), per kind: badge polls, world-race matchmaking polls of 1,000 simulated
// players, report writes, and duel lookups in a store of 1,000,000 records. Counters: requests per second
// and the p50 / p99 latency each client saw, in microseconds, and the server's resident memory after the
// run. SQLite always; PostgreSQL too when SKYLARKEN_BENCH_POSTGRES holds a database URL (use an empty
// database).
//
// MatchmakingScaling: 1, 2 and 4 server processes over one throwaway PostgreSQL database (a cluster of its
// own, as the tests start it, with fsync off) behind nginx on loopback, 256 keep-alive clients playing
// matchmaking runs of 1,024 players; three runs in a row over the same database. Counters: polls per
// second of each run and the share of the goal (8,000/s) the slowest run reached, the one-sided pairings,
// the players paired twice and the self-pairings (all must be 0), and the queue table's dead rows and
// share of HOT updates after the runs. With one_cpu_each every server process runs on a processor of its
// own (0, 1, ...): start the benchmark on the others (taskset -c 4-14) to see what each process adds.
#include "../tests/server/Nginx.h"
#include "../tests/server/PostgresCluster.h"
#include "../tests/server/ServerProcess.h"
#include "Database.h"
#include "GameStore.h"
#include "PostgresConnection.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sched.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBadgePolls = 100000;
constexpr int kRecords = 1000000; // in the duel lookups' store, half score news, half defence records
constexpr int kDuelLookups = 20000;
constexpr int kPlayers = 1000;
constexpr int kMatchRounds = 60; // polls per player
constexpr int kReports = 20000;

class Server {
public:
    static Server* get(const std::string& backend) {
        static std::unique_ptr<Server> sqlite;
        static std::unique_ptr<Server> postgres;
        static std::unique_ptr<Server> records;
        if (backend == "sqlite") {
            if (!sqlite) {
                sqlite.reset(new Server({}));
            }
            return sqlite.get();
        }
        if (backend == "sqlite-1m") {
            if (!records) {
                records.reset(new Server({}, kRecords));
            }
            return records.get();
        }
        const char* url = std::getenv("SKYLARKEN_BENCH_POSTGRES");
        if (!url || !*url) {
            return nullptr;
        }
        if (!postgres) {
            postgres.reset(new Server(url));
        }
        return postgres.get();
    }
    int port() const { return process_->port(); }
    // The server process's resident memory, in MB.
    double residentMb() const {
        std::ifstream status("/proc/" + std::to_string(process_->pid()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmRSS:")) {
                return std::stod(line.substr(6)) / 1024.0;
            }
        }
        return 0;
    }
    ~Server() {
        process_->stop(SIGTERM);
        fs::remove_all(folder_);
    }

private:
    explicit Server(const std::string& db, int records = 0) {
        folder_ = fs::temp_directory_path() / ("skylarken-bench-" + std::to_string(::getpid()) +
                                               (db.empty() ? "-sqlite" : "-pg") + std::to_string(records));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "data");
        if (records > 0) {
            fill((folder_ / "data").string(), records);
        }
        std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir",
                                         (folder_ / "data").string()};
        if (!db.empty()) {
            args.insert(args.end(), {"--db", db});
        }
        process_ = std::make_unique<ServerProcess>(args, (folder_ / "server.log").string());
    }
    // records score news and defence records of 50 levels, written straight into the store.
    static void fill(const std::string& dataDir, int records) {
        auto database = server::Database::open("", dataDir);
        server::GameStore store(*database, server::GameStore::systemNow);
        database->transaction(true, [&](server::SqlConnection& sql) {
            for (std::int64_t i = 0; i < records / 2; ++i) {
                sql.run(
                    "INSERT INTO news (player, course, name, level, hero, score, is_win, time) VALUES (?, ?, "
                    "'P', ?, 3, ?, 1, ?)",
                    {"news" + std::to_string(i / 10), 1 + i % 10, i % 50, i % 300, i});
                sql.run("INSERT INTO defences (player, enemy, name, level, hero, course, score, time) VALUES "
                        "(?, ?, "
                        "'P', ?, 3, 2, ?, ?)",
                        {"maker" + std::to_string(i % 5000), "victim" + std::to_string(i % 7000), i % 50,
                         i % 300, i});
            }
        });
    }

    fs::path folder_;
    std::unique_ptr<ServerProcess> process_;
};

// Runs count requests spread over kClients connections; request(i) is the i-th path.
void load(benchmark::State& state, const std::string& backend, int count,
          const std::function<std::string(int client, int i)>& request) {
    Server* server = Server::get(backend);
    if (!server || server->port() <= 0) {
        state.SkipWithError("no server (PostgreSQL: set SKYLARKEN_BENCH_POSTGRES to a database URL)");
        return;
    }
    const int kClients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(kClients);
        std::vector<int> failures(kClients, 0);
        auto start = Clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server->port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                for (int i = c; i < count; i += kClients) {
                    auto sent = Clock::now();
                    auto reply = client.Post(request(c, i).c_str(), "", "text/plain");
                    latencies[c].push_back(
                        std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
                    if (!reply || reply->status != 200) {
                        ++failures[c];
                    }
                }
            });
        }
        for (auto& client : clients) {
            client.join();
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> all;
        for (auto& list : latencies) {
            all.insert(all.end(), list.begin(), list.end());
        }
        std::sort(all.begin(), all.end());
        int failed = 0;
        for (int f : failures) {
            failed += f;
        }
        state.counters["requests"] = static_cast<double>(all.size());
        state.counters["failed"] = failed;
        state.counters["req_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_us"] = all[all.size() / 2];
        state.counters["p99_us"] = all[all.size() * 99 / 100];
        state.counters["server_rss_mb"] = server->residentMb();
    }
}

void BadgePolls(benchmark::State& state, const std::string& backend) {
    load(state, backend, kBadgePolls, [](int, int i) {
        return "/quillnest/notify.php?id=player" + std::to_string(i % kPlayers) + "&game=bench";
    });
}

void MatchmakingPolls(benchmark::State& state, const std::string& backend) {
    // Player p polls in rounds: the first poll of a run every 6 rounds, the last one 5 rounds later.
    load(state, backend, kPlayers * kMatchRounds, [](int, int i) {
        int player = i % kPlayers;
        int round = i / kPlayers;
        return "/quillnest/worldrace/getpkinfo.php?game=bench&id=player" + std::to_string(player) +
               "&region=" + std::to_string(1 + player % 2) + "&from=" + (round % 6 == 0 ? "1" : "0") +
               "&name=P" + std::to_string(player) + "&heroId=" + std::to_string(1 + player % 28) +
               "&isOnline=" + (round % 6 == 5 ? "1" : "0") + "&lv=" + std::to_string(player % 50);
    });
}

void ReportWrites(benchmark::State& state, const std::string& backend) {
    // Score news and defence records in turn.
    load(state, backend, kReports, [](int, int i) {
        std::string player = "player" + std::to_string(i % kPlayers);
        if (i % 2 == 0) {
            return "/quillnest/setusernews.php?id=" + player +
                   "&game=bench&name=P&level=" + std::to_string(i % 50) +
                   "&hero=3&tollgate=" + std::to_string(1 + i % 10) + "&score=" + std::to_string(i % 300) +
                   "&isWin=1";
        }
        return "/quillnest/defend.php?id=" + player + "&enemyId=player" + std::to_string((i + 1) % kPlayers) +
               "&game=bench&level=5&name=P&hero=3&tollgate=2&score=" + std::to_string(i % 300);
    });
}

void DuelLookups(benchmark::State& state, const std::string& backend) {
    load(state, backend, kDuelLookups, [](int, int i) {
        return "/quillnest/getpkinfo.php?game=bench&id=player" + std::to_string(i % kPlayers) +
               "&level=" + std::to_string(i % 50);
    });
}

constexpr int kScalingClients = 256;
constexpr int kPlayersPerClient = 4;
constexpr int kScalingRuns = 3;
// Polls per player and matchmaking run: the first one joins, the last one ends it.
constexpr int kRunPolls = 6;
constexpr int kRunsPerPlayer = 4;
constexpr double kPollGoal = 8000; // polls per second

// What the players of one run were told: each player's partners (NPCs left out).
struct Told {
    std::map<std::string, std::set<std::string>> partners;
    int polls = 0;
    int failed = 0;
};

// kScalingClients clients through the balancer at port, each playing kRunsPerPlayer runs of its
// kPlayersPerClient players; player ids are new per run, so each has one partner at most.
Told playMatchmaking(int port, const std::string& prefix) {
    Told told;
    std::mutex mutex;
    std::vector<std::thread> clients;
    for (int c = 0; c < kScalingClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10, 0);
            std::map<std::string, std::set<std::string>> partners;
            int failed = 0;
            int polls = 0;
            for (int run = 0; run < kRunsPerPlayer; ++run) {
                for (int poll = 0; poll < kRunPolls; ++poll) {
                    for (int p = 0; p < kPlayersPerClient; ++p) {
                        const int player = c * kPlayersPerClient + p;
                        const std::string id =
                            prefix + "r" + std::to_string(run) + "p" + std::to_string(player);
                        auto reply = client.Post("/quillnest/worldrace/getpkinfo.php?game=bench&id=" + id +
                                                     "&region=" + std::to_string(1 + player % 2) +
                                                     "&from=" + (poll == 0 ? "1" : "0") +
                                                     "&name=P&heroId=" + std::to_string(1 + player % 28) +
                                                     "&isOnline=" + (poll + 1 == kRunPolls ? "1" : "0") +
                                                     "&lv=" + std::to_string(player % 50),
                                                 "", "text/plain");
                        ++polls;
                        if (!reply || reply->status != 200) {
                            ++failed;
                            continue;
                        }
                        auto body = nlohmann::json::parse(reply->body, nullptr, false);
                        if (body.is_object() && body["online"] == 1 && body["isNPC"] == 0) {
                            partners[id].insert(body["id"].get<std::string>());
                        }
                    }
                }
            }
            std::lock_guard lock(mutex);
            told.partners.merge(partners);
            told.polls += polls;
            told.failed += failed;
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    return told;
}

// The queue table's statistics once every server has gone (a backend's counts reach the statistics when it
// ends): dead rows, updated rows and of those the HOT ones.
std::array<double, 3> queueTableStatistics(const std::string& db) {
    server::PostgresConnection sql(db);
    auto rows =
        sql.run("SELECT n_dead_tup, n_tup_upd, n_tup_hot_upd FROM pg_stat_user_tables WHERE relname = "
                "'race_queue'",
                {});
    if (rows.empty()) {
        return {0, 0, 0};
    }
    auto number = [](const server::SqlValue& value) {
        const auto* n = std::get_if<std::int64_t>(&value);
        return n ? static_cast<double>(*n) : 0.0;
    };
    return {number(rows[0][0]), number(rows[0][1]), number(rows[0][2])};
}

// Every thread of process pid onto processor cpu alone.
void pinThreads(pid_t pid, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        ::sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
    }
}

void MatchmakingScaling(benchmark::State& state) {
    PostgresCluster* cluster = PostgresCluster::get();
    if (!cluster || !fs::exists(Nginx::kProgram)) {
        state.SkipWithError(cluster ? "no nginx" : PostgresCluster::reason().c_str());
        return;
    }
    const int processes = static_cast<int>(state.range(0));
    const bool pinned = state.range(1) != 0;
    const fs::path folder =
        fs::temp_directory_path() /
        ("skylarken-bench-scaling-" + std::to_string(::getpid()) + "-" + std::to_string(processes));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string db = cluster->freshDatabase();
    for (auto _ : state) {
        double slowest = 0;
        int oneSided = 0;
        int pairedTwice = 0;
        int selfPaired = 0;
        int failed = 0;
        for (int run = 1; run <= kScalingRuns; ++run) {
            std::vector<std::unique_ptr<ServerProcess>> servers;
            std::vector<int> ports;
            for (int i = 0; i < processes; ++i) {
                servers.push_back(std::make_unique<ServerProcess>(
                    std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", db},
                    (folder / ("server" + std::to_string(i) + ".log")).string()));
                ports.push_back(servers.back()->port());
                if (pinned) {
                    pinThreads(servers.back()->pid(), i);
                }
            }
            if (std::find(ports.begin(), ports.end(), -1) != ports.end()) {
                state.SkipWithError("a server did not start");
                return;
            }
            Nginx nginx(folder / "nginx", ports, 4);
            if (!nginx.up()) {
                state.SkipWithError("nginx did not start");
                return;
            }
            auto start = Clock::now();
            Told told = playMatchmaking(nginx.port(), "run" + std::to_string(run));
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            double rate = told.polls / seconds;
            state.counters["run" + std::to_string(run) + "_per_s"] = rate;
            slowest = run == 1 ? rate : std::min(slowest, rate);
            failed += told.failed;
            for (const auto& [player, partners] : told.partners) {
                pairedTwice += partners.size() > 1;
                for (const auto& partner : partners) {
                    selfPaired += partner == player;
                    auto back = told.partners.find(partner);
                    oneSided +=
                        partner != player && (back == told.partners.end() || back->second.size() != 1 ||
                                              *back->second.begin() != player);
                }
            }
            for (auto& server : servers) {
                server->stop(SIGTERM);
            }
        }
        auto [dead, updated, hot] = queueTableStatistics(db);
        state.counters["goal_ratio"] = slowest / kPollGoal;
        state.counters["failed"] = failed;
        state.counters["one_sided"] = oneSided;
        state.counters["paired_twice"] = pairedTwice;
        state.counters["self_paired"] = selfPaired;
        state.counters["queue_dead_rows"] = dead;
        state.counters["queue_hot_share"] = updated > 0 ? hot / updated : 0;
    }
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(MatchmakingScaling)
    ->ArgNames({"processes", "one_cpu_each"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({4, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BadgePolls, sqlite, std::string("sqlite"))
    ->Arg(8)
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MatchmakingPolls, sqlite, std::string("sqlite"))
    ->Arg(8)
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReportWrites, sqlite, std::string("sqlite"))
    ->Arg(8)
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BadgePolls, postgresql, std::string("postgresql"))
    ->Arg(8)
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MatchmakingPolls, postgresql, std::string("postgresql"))
    ->Arg(8)
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReportWrites, postgresql, std::string("postgresql"))
    ->Arg(8)
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DuelLookups, sqlite_1m, std::string("sqlite-1m"))
    ->Arg(8)
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
