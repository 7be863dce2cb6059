// The game server under load over loopback: a fixed number of requests from 8 or 256 client connections
// (keep-alive, one thread each), per kind: badge polls, world-race matchmaking polls of 1,000 simulated
// players, report writes, and duel lookups in a store of 1,000,000 records. Counters: requests per second
// and the p50 / p99 latency each client saw, in microseconds, and the server's resident memory after the
// run. SQLite always; PostgreSQL too when SKYLARKEN_BENCH_POSTGRES holds a database URL (use an empty
// database).
#include "../tests/server/ServerProcess.h"
#include "Database.h"
#include "GameStore.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBadgePolls = 100000;
constexpr int kRecords = 1000000; // in the duel lookups' store, half score news, half defence records
constexpr int kDuelLookups = 20000;
constexpr int kPlayers = 1000;
constexpr int kMatchRounds = 20; // polls per player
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

} // namespace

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
