#include "game/play/CourseData.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "game/app/CommFunc.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <utility>

namespace game {

namespace {

constexpr std::size_t kRowFields = 8;

// Succeeds only when the whole text is one number that fits T: "12a", an empty text, a leading
// space or "3.5" for an int all fail. The caller checks that index exists.
template <typename T> bool parseField(const engine::Value* fields, std::size_t index, T& out) {
    const std::string& text = fields->at(index)->text();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Floats through strtof, which rounds correctly as from_chars does (not every standard library has
// from_chars for floats); the program never leaves the "C" locale. What from_chars refuses and strtof
// would take (leading space or '+', hexadecimal) is refused first.
bool parseField(const engine::Value* fields, std::size_t index, float& out) {
    const std::string& text = fields->at(index)->text();
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        text.find_first_of("xX") != std::string::npos) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    out = value;
    return true;
}

// The split value under key n, or null (logged) when the key is missing or not a string.
engine::Value* rowFields(const char* file, const engine::Value& root, std::size_t n) {
    const engine::Value* value = root.get(std::to_string(n));
    if (!value || !value->isString()) {
        ENGINE_LOG("%s row %zu: missing", file, n);
        return nullptr;
    }
    return CommFunc::stringSplit(value->text(), "|");
}

// Field order is hole top, hole size, wall type, start, end, weight, coin rate, bounces;
// "0.3|0.3|1|0|-1|10|0|3" would equal the safe row. Fields past the eighth are ignored. Null tells
// loadRows to use the safe row.
WallInfo* parseRow(const char* file, std::size_t n, const engine::Value* fields) {
    if (fields->size() < kRowFields) {
        ENGINE_LOG("%s row %zu: %zu of 8 fields, safe row used", file, n, fields->size());
        return nullptr;
    }
    float holeTop = 0, holeSize = 0, coinRate = 0;
    int wallType = 0, startIndex = 0, endIndex = 0, weight = 0, springTimes = 0;
    const bool numbers = parseField(fields, 0, holeTop) && parseField(fields, 1, holeSize) &&
                         parseField(fields, 2, wallType) && parseField(fields, 3, startIndex) &&
                         parseField(fields, 4, endIndex) && parseField(fields, 5, weight) &&
                         parseField(fields, 6, coinRate) && parseField(fields, 7, springTimes);
    // from_chars accepts "inf" and "nan" as floats, so finiteness needs its own test.
    if (!numbers || !std::isfinite(holeTop) || !std::isfinite(holeSize) || !std::isfinite(coinRate)) {
        ENGINE_LOG("%s row %zu: a field is not a number, safe row used", file, n);
        return nullptr;
    }
    // A spring has pictures for one to three bounces only.
    if (springTimes < 1 || springTimes > 3) {
        ENGINE_LOG("%s row %zu: %d spring bounces, safe row used", file, n, springTimes);
        return nullptr;
    }
    return WallInfo::create(holeTop, holeSize, wallType, startIndex, endIndex, weight, coinRate, springTimes);
}

} // namespace

WallInfo* CourseData::safeRow() {
    // One object is shared by every place that needs it and held for the whole run; changing it
    // would change all those places at once.
    static engine::RefPtr<WallInfo> row = WallInfo::create(0.3f, 0.3f, 1, 0, -1, 10, 0.0f, 3);
    return row.get();
}

void CourseData::loadRows(const char* file, const char* label, std::vector<engine::RefPtr<WallInfo>>& table) {
    // By its asset name, so the pack answers before a loose file of that name does.
    engine::RefPtr<engine::Value> root =
        engine::FileUtils::getInstance().createDictionaryWithContentsOfFile(file);
    const std::size_t count = root->size();
    for (std::size_t n = 1; n <= count; ++n) {
        ENGINE_LOG("========= %s %d   count %d", label, static_cast<int>(n), static_cast<int>(count));
        WallInfo* row = nullptr;
        if (const engine::Value* fields = rowFields(file, *root, n)) row = parseRow(file, n, fields);
        table.emplace_back(row ? row : safeRow());
    }
    if (table.empty()) {
        ENGINE_LOG("%s row 1: no rows, safe row used", file);
        table.emplace_back(safeRow());
    }
}

void CourseData::loadCourses(const char* file, const char* label, std::size_t rowCount,
                             std::vector<std::vector<int>>& table) {
    // By its asset name, so the pack answers before a loose file of that name does.
    engine::RefPtr<engine::Value> root =
        engine::FileUtils::getInstance().createDictionaryWithContentsOfFile(file);
    const std::size_t count = root->size();
    for (std::size_t n = 1; n <= count; ++n) {
        ENGINE_LOG("========= %s %d   count %d", label, static_cast<int>(n), static_cast<int>(count));
        std::vector<int> course(kCourseLength, 0);
        const engine::Value* fields = rowFields(file, *root, n);
        const std::size_t present = fields ? std::min<std::size_t>(fields->size(), kCourseLength) : 0;
        if (fields && present < kCourseLength)
            ENGINE_LOG("%s row %zu: %zu of 30 entries, the rest is position 0", file, n, fields->size());
        for (std::size_t i = 0; i < present; ++i) {
            int entry = 0;
            if (!parseField(fields, i, entry) || entry < 0 || static_cast<std::size_t>(entry) >= rowCount) {
                ENGINE_LOG("%s row %zu: entry %zu is not a position below %zu, position 0 used", file, n,
                           i + 1, rowCount);
                entry = 0;
            }
            course[i] = entry;
        }
        table.push_back(std::move(course));
    }
    if (table.empty()) {
        ENGINE_LOG("%s row 1: no courses, a course of position 0 used", file);
        table.emplace_back(kCourseLength, 0);
    }
}

void CourseData::checkNormalRows(const char* file, const std::vector<engine::RefPtr<WallInfo>>& rows) {
    int lastStart = 0;
    // The rows valid at a position change only where one starts or one has just ended, so those
    // positions (and 0) stand for all: the check never walks the numbers of the data themselves.
    std::vector<std::int64_t> changes = {0};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->iStartIndex < lastStart)
            ENGINE_LOG("%s row %zu: starts before the row above it, so it is never drawn", file, i + 1);
        lastStart = std::max(lastStart, rows[i]->iStartIndex);
        if (rows[i]->iStartIndex > 0) changes.push_back(rows[i]->iStartIndex);
        if (rows[i]->iEndIndex >= 0) changes.push_back(std::int64_t{rows[i]->iEndIndex} + 1);
    }
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    // One sweep over the positions in order, as a draw counts: the rows above the first that starts
    // beyond the position, those not ended before it. The rows counted grow as the position does
    // (the first row starting beyond it lies further down), and each counted row leaves once, at its end.
    using Expiry = std::pair<std::int64_t, std::int64_t>; // first position past the row's end, its weight
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<>> ending;
    std::size_t counted = 0;
    int highestStart = std::numeric_limits<int>::min();
    std::int64_t total = 0;
    for (std::int64_t position : changes) {
        while (counted < rows.size() && std::max(highestStart, rows[counted]->iStartIndex) <= position) {
            const WallInfo& row = *rows[counted++];
            highestStart = std::max(highestStart, row.iStartIndex);
            if (row.iEndIndex != -1 && row.iEndIndex < position) continue;
            total += row.iWeight / 10;
            if (row.iEndIndex != -1) ending.emplace(std::int64_t{row.iEndIndex} + 1, row.iWeight / 10);
        }
        for (; !ending.empty() && ending.top().first <= position; ending.pop())
            total -= ending.top().second;
        if (total <= 0) {
            ENGINE_LOG("%s: no row with weight at position %lld, safe row used there", file,
                       static_cast<long long>(position));
        }
    }
}

// Meant to run once per object, since the loaders append to the tables and do not clear them.
void CourseData::load() {
    loadNormal();
    loadOthers();
}

void CourseData::loadNormal() {
    loadRows("Data/wallinfo.plist", "nor intdex", arrNorInfos);
    checkNormalRows("Data/wallinfo.plist", arrNorInfos);
    // No draw can have more candidates than there are rows, so this one reservation spares
    // nextNormal from allocating during play.
    arrNorCandidates.reserve(arrNorInfos.size());
}

void CourseData::loadOthers() {
    loadRows("Data/help.plist", "help intdex", arrHelpInfos);
    // nextHelp steps through four positions whatever the file holds: with two rows in the file,
    // rows 3 and 4 are added here.
    for (std::size_t n = arrHelpInfos.size() + 1; n <= kHelpRows; ++n) {
        ENGINE_LOG("Data/help.plist row %zu: missing, safe row used", n);
        arrHelpInfos.emplace_back(safeRow());
    }
    loadRows("Data/pvpinfos.plist", "pvpintdex", arrPvpInfos);
    // The size of the row table is the limit for course entries, so this line must follow the one
    // that fills arrPvpInfos; the race pair below has the same order.
    loadCourses("Data/pvpindexs.plist", "pvpindex intdex", arrPvpInfos.size(), vecPvpIndexs);
    loadRows("Data/vsinfos.plist", "vs intdex", arrVsInfos);
    loadCourses("Data/vsindexs.plist", "vsindex intdex", arrVsInfos.size(), vecVsIndexs);
}

// Collects the rows valid at cursor with their total weight, then walks them again with a random
// number. For weights 30 and 70 the total is 3 + 7 = 10: r from 0 to 3 takes the first row, and 4
// to 9 the second.
WallInfo* CourseData::nextNormal(int& cursor) {
    arrNorCandidates.clear();
    std::int64_t total = 0; // wide enough for any number of rows of the largest weight
    for (const auto& row : arrNorInfos) {
        if (row->iStartIndex > cursor) break;
        if (row->iEndIndex != -1 && row->iEndIndex < cursor) continue;
        arrNorCandidates.push_back(row);
        total += row->iWeight / 10;
    }
    // Moved on before the early return, so a position without weight is passed and not drawn
    // again.
    ++cursor;
    if (total <= 0) return safeRow();
    auto r = std::uint64_t{engine::Random::random()} % static_cast<std::uint64_t>(total);
    for (const auto& row : arrNorCandidates) {
        // Negative weights count as nothing, so r never wraps and the walk always ends on a row.
        const auto w = static_cast<std::uint64_t>(std::max(row->iWeight / 10, 0));
        if (r <= w) return row.get();
        r -= w;
    }
    // Not reached in practice: the counted weights add up to at least total, which is above r. A
    // positive total also means the list is not empty.
    return arrNorCandidates.back().get();
}

WallInfo* CourseData::nextHelp(int& helpIndex) {
    // An index outside the table restarts the tutorial at its first row.
    if (helpIndex < 0 || static_cast<std::size_t>(helpIndex) >= arrHelpInfos.size()) helpIndex = 0;
    WallInfo* row =
        arrHelpInfos.empty() ? safeRow() : arrHelpInfos[static_cast<std::size_t>(helpIndex)].get();
    helpIndex = (helpIndex + 1) % kHelpRows;
    return row;
}

// Shared by race and duel draws. The cursor is repaired and moved on before the tables are looked
// at, so it advances even when they are empty; after 29 comes 0.
WallInfo* CourseData::courseRow(const std::vector<std::vector<int>>& courses,
                                const std::vector<engine::RefPtr<WallInfo>>& rows, int course, int& cursor) {
    if (cursor < 0 || cursor >= kCourseLength) cursor = 0;
    const int position = cursor;
    cursor = (cursor + 1) % kCourseLength;
    if (courses.empty() || rows.empty()) return safeRow();
    // With 12 courses, a course of 20 plays the last one, 11, and a negative one plays 0.
    const auto c = static_cast<std::size_t>(std::clamp(course, 0, static_cast<int>(courses.size()) - 1));
    const auto entry = static_cast<std::size_t>(courses[c][static_cast<std::size_t>(position)]);
    // Checked again at the draw because the tables are public and may have changed since loading.
    // A negative entry turns into a huge unsigned number and fails the same test.
    return entry < rows.size() ? rows[entry].get() : safeRow();
}

WallInfo* CourseData::nextRace(int course, int& cursor) const {
    return courseRow(vecVsIndexs, arrVsInfos, course, cursor);
}

WallInfo* CourseData::nextDuel(int tollgate, int& cursor) const {
    // Clamped first: a record's course may be any int, and INT_MIN - 1 would overflow.
    return courseRow(vecPvpIndexs, arrPvpInfos, std::max(tollgate, 1) - 1, cursor);
}

} // namespace game
