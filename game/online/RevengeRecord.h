#pragma once

#include <optional>
#include <string>

namespace game {

class AppState;

// The opponent the host hands over for a revenge match: a text of fields separated by "/", of which
// the last seven count (device id, name, level, hero, course, score, the server's record id). Split like
// CommFunc::stringSplit, so runs of "/" count as one and no field is empty; a name holding "/" thus
// shifts the fields before it, which are ignored. Numbers read as leading decimal integers (blanks
// and a sign first, 0 without digits).
struct RevengeRecord {
    static constexpr int kFieldCount = 7;
    // A course above kLastCourse is played as kFallbackCourse, one below kFirstCourse as kFirstCourse.
    static constexpr int kFirstCourse = 1;
    static constexpr int kLastCourse = 9;
    static constexpr int kFallbackCourse = 5;

    // Nothing with fewer than seven fields.
    static std::optional<RevengeRecord> parse(const std::string& text);
    // Into the opponent record of the app state.
    void store(AppState& state) const;
    // The record the host handed over (the app state's strEnemyInfos) into the opponent record; false,
    // with a log line, the host told of a closed screen (event 2001) and the toast "revenge_unreadable",
    // when it cannot be used.
    static bool takeFromHost(AppState& state);

    std::string deviceId;
    std::string name;
    int level = 0;
    int heroId = 0;
    int tollgate = 0;
    int score = 0;
    int incrementId = 0;
};

} // namespace game
