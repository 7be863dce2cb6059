// Reading one entry through the resource pack against reading the same bytes from a loose file, for a
// small (2 KiB) and a large (1 MiB) asset. Both go through FileUtils::getFileData, as the game's reads do.
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "game/resources/ResPackMgr.h"
#include "game/resources/ResPackReadHook.h"
#include "tools/respack/ResPackBuilder.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Puts the same bytes in a pack and in loose files under one temporary folder, then points the
// shared FileUtils at it. The folder lasts as long as the object, whose destructor deletes it.
struct PackFolder {
    PackFolder() {
        engine::Log::setSink([](std::string_view) {});
        root = fs::temp_directory_path() / ("respack-bench-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "package" / "loose");
        fs::create_directories(root / "writable");
        respack::ResPackBuilder::Entries entries;
        for (auto [name, size] : {std::pair{"small.bin", 2048}, std::pair{"large.bin", 1 << 20}}) {
            std::string bytes(static_cast<std::size_t>(size), 'x');
            entries.emplace_back(std::string("packed/") + name, bytes);
            std::ofstream(root / "package" / "loose" / name, std::ios::binary) << bytes;
        }
        std::string error;
        auto pack = respack::ResPackBuilder::build(entries, &error);
        // Both pack files are closed by the end of their statements, so they are complete before
        // the hook and the manager are set up below.
        std::ofstream(root / "package" / "RES_INFO", std::ios::binary) << pack->info;
        std::ofstream(root / "package" / "RES_DATA", std::ios::binary) << pack->data;
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setAssetsRoot((root / "package").string());
        files.setWritablePath((root / "writable").string());
        game::ResPackReadHook::install();
        // Called for its effect alone: creating the manager here keeps that work out of the timed
        // reads.
        game::ResPackMgr::sharedMgr();
    }
    ~PackFolder() { fs::remove_all(root); }
    fs::path root;
};

// The prefix of the name picks the source: "packed/" names exist only as pack entries, "loose/"
// names only as files on disk.
void read(benchmark::State& state, const char* name) {
    // Static, so the first benchmark to run builds the folder before its timed loop and the others
    // reuse it; it is removed at program exit.
    static PackFolder folder;
    for (auto _ : state) {
        auto bytes = engine::FileUtils::getInstance().getFileData(name);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_PackSmall(benchmark::State& state) {
    read(state, "packed/small.bin");
}
void BM_LooseSmall(benchmark::State& state) {
    read(state, "loose/small.bin");
}
void BM_PackLarge(benchmark::State& state) {
    read(state, "packed/large.bin");
}
void BM_LooseLarge(benchmark::State& state) {
    read(state, "loose/large.bin");
}

BENCHMARK(BM_PackSmall);
BENCHMARK(BM_LooseSmall);
BENCHMARK(BM_PackLarge);
BENCHMARK(BM_LooseLarge);

} // namespace
