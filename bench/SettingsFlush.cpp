// One settings write followed by a flush (temporary file, fsync, rename) on a store the size of the
// game's: about 80 keys, each with its 40-character digest entry.
#include "engine/io/SettingsStore.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void WriteOneSettingAndFlush(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("settings-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::SettingsStore store((dir / "settings.txt").string());
    for (int key = 0; key < 80; ++key) {
        std::string name = "hero_lock_" + std::to_string(key);
        store.setStringForKey(name, "1");
        store.setStringForKey("Ruvelank_digest_" + name, std::string(40, 'a'));
    }
    store.flush();
    int coins = 0;
    for (auto _ : state) {
        store.setStringForKey("userdata_biaonum", std::to_string(++coins));
        if (!store.flush()) state.SkipWithError("flush failed");
    }
    fs::remove_all(dir);
}
BENCHMARK(WriteOneSettingAndFlush)->Unit(benchmark::kMicrosecond);

} // namespace
