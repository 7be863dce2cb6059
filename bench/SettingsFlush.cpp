// One settings write on a store the size of the game's (about 80 keys, each with its 40-character digest
// entry): what the frame thread pays (the snapshot handed to the writer), and what a write costs the
// disk when each one is waited for (temporary file, fsync, rename).
#include "engine/io/SettingsStore.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct GameSizedStore {
    GameSizedStore() : dir(fs::temp_directory_path() / ("settings-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
        store = std::make_unique<engine::SettingsStore>((dir / "settings.txt").string());
        for (int key = 0; key < 80; ++key) {
            std::string name = "hero_lock_" + std::to_string(key);
            store->setStringForKey(name, "1");
            store->setStringForKey("Ruvelank_digest_" + name, std::string(40, 'a'));
        }
        store->flush();
        store->drain();
    }
    ~GameSizedStore() {
        store.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<engine::SettingsStore> store;
};

// Argument 0: what the frame thread pays; 1: each write waited for until it is on disk.
void WriteOneSetting(benchmark::State& state) {
    const bool waitForTheDisk = state.range(0) != 0;
    GameSizedStore fixture;
    int coins = 0;
    for (auto _ : state) {
        fixture.store->setStringForKey("userdata_biaonum", std::to_string(++coins));
        fixture.store->flush();
        if (waitForTheDisk && !fixture.store->drain()) state.SkipWithError("write failed");
    }
    if (!fixture.store->drain()) state.SkipWithError("write failed");
}
BENCHMARK(WriteOneSetting)->ArgName("waitForTheDisk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
