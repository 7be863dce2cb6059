// The six course tables as a broken or hostile install ships them: the input, split at zero bytes, gives
// the files in load order. Loading must end, and every draw must give a row of its table or the safe row.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "game/play/CourseData.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr std::array<const char*, 6> kFiles = {"Data/wallinfo.plist", "Data/help.plist",
                                               "Data/pvpinfos.plist", "Data/pvpindexs.plist",
                                               "Data/vsinfos.plist",  "Data/vsindexs.plist"};

// Answers the six names with the parts of the current input and every other name with nothing.
class InputFiles final : public engine::FileUtils::ReadHook {
public:
    std::array<std::string, kFiles.size()> parts;

    std::optional<std::string> read(std::string_view name) override {
        for (std::size_t i = 0; i < kFiles.size(); ++i) {
            if (name == kFiles[i]) return parts[i];
        }
        return std::nullopt;
    }
    bool contains(std::string_view name) override { return read(name).has_value(); }
};

bool inTable(const game::WallInfo* row, const std::vector<engine::RefPtr<game::WallInfo>>& table) {
    return row == game::CourseData::safeRow() ||
           std::any_of(table.begin(), table.end(), [row](const auto& r) { return r.get() == row; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::shared_ptr<InputFiles> files = [] {
        engine::Log::setSink([](std::string_view) {});
        auto hook = std::make_shared<InputFiles>();
        engine::FileUtils::getInstance().setAssetsRoot("/nonexistent-skylarken-fuzz");
        engine::FileUtils::getInstance().setReadHook(hook);
        return hook;
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (std::string& part : files->parts) {
        std::size_t end = std::min(input.find('\0', start), input.size());
        part = start < input.size() ? input.substr(start, end - start) : std::string();
        start = end + 1;
    }

    engine::AutoreleasePool pool;
    game::CourseData course;
    course.load();
    if (course.arrHelpInfos.size() < game::CourseData::kHelpRows) std::abort();
    int cursor = 0;
    int helpIndex = 0;
    for (int draw = 0; draw < 40; ++draw) {
        if (!inTable(course.nextNormal(cursor), course.arrNorInfos)) std::abort();
        if (!inTable(course.nextHelp(helpIndex), course.arrHelpInfos)) std::abort();
    }
    for (int number = -1; number <= 11; ++number) {
        int duel = number * 3; // cursors outside a course too
        int race = duel;
        if (!inTable(course.nextDuel(number, duel), course.arrPvpInfos)) std::abort();
        if (!inTable(course.nextRace(number, race), course.arrVsInfos)) std::abort();
    }
    return 0;
}
