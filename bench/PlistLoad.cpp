// Loading a 300-row course table (the shape of "Data/wallinfo.plist") from disk into a dictionary, and
// parsing the same document from memory.
#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"
#include "engine/data/PlistWriter.h"
#include "engine/io/FileUtils.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 300;

// Rows are keyed "1" to "300", with fields that vary by remainder so that neighbours differ. Row 8
// gives "0.2|0.25|3|8|-1|100|0.5|3", since 8 % 7 + 1 = 2 and 8 % 3 + 1 = 3.
std::string courseTable() {
    auto table = engine::Value::makeDictionary();
    for (int row = 1; row <= kRows; ++row) {
        table->set(std::to_string(row),
                   engine::Value::makeString("0." + std::to_string(row % 7 + 1) + "|0.25|" +
                                             std::to_string(row % 3 + 1) + "|" + std::to_string(row) +
                                             "|-1|100|0.5|" + std::to_string(row % 3 + 1)));
    }
    return engine::PlistWriter::write(*table);
}

void LoadCourseTableFromFile(benchmark::State& state) {
    namespace fs = std::filesystem;
    // The process id in the name keeps runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("plist-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Data");
    // The temporary stream closes at the end of this statement, so the table is fully written
    // before the first load.
    std::ofstream(dir / "Data/wallinfo.plist", std::ios::binary) << courseTable();
    // A local instance, so the assets root set here does not change the shared one.
    engine::FileUtils files;
    files.setAssetsRoot(dir.string());
    for (auto _ : state) {
        auto table = files.createDictionaryWithContentsOfFile("Data/wallinfo.plist");
        if (table->size() != kRows) state.SkipWithError("table not read");
        benchmark::DoNotOptimize(table);
    }
    fs::remove_all(dir);
}
BENCHMARK(LoadCourseTableFromFile)->Unit(benchmark::kMicrosecond);

void ParseCourseTableFromMemory(benchmark::State& state) {
    // Built once before the loop, so writing the document is not part of the time.
    const std::string document = courseTable();
    for (auto _ : state) {
        auto table = engine::PlistReader::parse(document);
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(ParseCourseTableFromMemory)->Unit(benchmark::kMicrosecond);

} // namespace
