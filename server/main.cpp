#include "Database.h"
#include "GameEndpoints.h"
#include "GameServer.h"
#include "GameStore.h"
#include "HostEndpoints.h"
#include "NameFilter.h"
#include "NpcTable.h"
#include "ServerOptions.h"
#include "WebRoot.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

#ifndef SKYLARKEN_SERVER_DATA
#define SKYLARKEN_SERVER_DATA "."
#endif

namespace {

// The game's page compiles its WebAssembly and loads its pictures and sounds as blobs; nothing else from
// anywhere but here.
constexpr const char* kGamePagePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; media-src 'self' data: blob:; connect-src 'self'; worker-src 'self' blob:";

// Every open connection is a descriptor: allow as many as the system lets this process have.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace server;
    ServerOptions options;
    std::string error;
    if (!ServerOptions::parse(argc, argv, SKYLARKEN_SERVER_DATA, options, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), ServerOptions::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(ServerOptions::usage(), stdout);
        return 0;
    }
    // Blocked before any thread starts, so only the waiter below ever takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-reply must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    try {
        NpcTable npcs = NpcTable::load(options.npcsFile);
        NameFilter filter = NameFilter::load(options.wordsFile);
        if (options.db.empty()) {
            std::filesystem::create_directories(options.dataDir);
        }
        auto database = Database::open(options.db, options.dataDir);
        GameStore store(*database, GameStore::systemNow);
        GameServer http;
        GameEndpoints game(store, npcs, filter, options.appKey);
        game.install(http);
        HostEndpoints host(store);
        host.install(http);
        if (!options.webRoot.empty()) {
            http.files("/play/", std::make_shared<WebRoot>(options.webRoot), kGamePagePolicy);
        }
        int port = http.bind(options.host, options.port);
        if (port < 0) {
            std::fprintf(stderr, "cannot listen on %s:%d\n", options.host.c_str(), options.port);
            return 1;
        }
        std::thread waiter([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            http.stop();
        });
        std::printf("LISTENING %s:%d\n", options.host.c_str(), port);
        std::fflush(stdout);
        http.run();
        waiter.join();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "skylarken-server: %s\n", failure.what());
        return 1;
    }
    return 0;
}
