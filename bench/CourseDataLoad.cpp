// Loading the normal course table ("Data/wallinfo.plist") of 1,000 to 200,000 rows: the property list read,
// the rows made and the check of every position for a weighted row; and the check alone.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "game/play/CourseData.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Rows starting one position apart, a third of them without end, the others valid for 40 positions.
std::string courseTable(int rows) {
    auto table = engine::Value::makeDictionary();
    for (int row = 1; row <= rows; ++row) {
        const std::string end = row % 3 == 0 ? "-1" : std::to_string(row + 40);
        table->set(std::to_string(row),
                   engine::Value::makeString("0.3|0.25|1|" + std::to_string(row) + "|" + end + "|100|0.5|3"));
    }
    return engine::PlistWriter::write(*table);
}

void LoadNormalCourseTable(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("course-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Data");
    std::ofstream(dir / "Data/wallinfo.plist", std::ios::binary)
        << courseTable(static_cast<int>(state.range(0)));
    engine::FileUtils::getInstance().setAssetsRoot(dir.string());
    // The load logs one line per row; the figure is the load's, not the terminal's.
    engine::Log::setSink([](std::string_view) {});
    for (auto _ : state) {
        engine::AutoreleasePool pool;
        game::CourseData data;
        data.loadNormal();
        if (data.arrNorInfos.size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("rows lost");
    }
    engine::Log::setSink({});
    fs::remove_all(dir);
}
BENCHMARK(LoadNormalCourseTable)->Arg(1000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

void CheckNormalRows(benchmark::State& state) {
    engine::AutoreleasePool pool;
    std::vector<engine::RefPtr<game::WallInfo>> rows;
    for (int row = 1; row <= state.range(0); ++row)
        rows.emplace_back(
            game::WallInfo::create(0.3f, 0.25f, 1, row, row % 3 == 0 ? -1 : row + 40, 100, 0.5f, 3));
    engine::Log::setSink([](std::string_view) {});
    for (auto _ : state)
        game::CourseData::checkNormalRows("bench", rows);
    engine::Log::setSink({});
}
BENCHMARK(CheckNormalRows)->Arg(1000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
