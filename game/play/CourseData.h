#pragma once

#include "engine/base/RefPtr.h"
#include "game/app/WallInfo.h"

#include <cstddef>
#include <vector>

namespace game {

// The course tables of the game scene and the choice of the next row from them.
//
// Row files hold keys "1".."N", each a "|"-separated row of eight numbers; course files hold keys
// "1".."N", each at least 30 integers, 0-based positions in the matching row table. The shipped files are
// trusted, but a broken file never makes a draw read outside a table: a missing key, a row with too few
// fields or a field that is not a number, a spring count outside 1..3, a short course or a course entry
// outside its row table is logged with file and row ("<file> row <n>: ...") and replaced by a safe row
// (a still wall with a wide opening, no coin, three bounces), or a safe entry (position 0). A row table
// that ends up empty holds the safe row; the tutorial table is padded with safe rows to four.
// Course numbers and positions given to the draws are clamped into the tables.
//
// Draws use engine::Random. Rows are shared objects: the same row may sit in a table and in the queue of
// upcoming rows at once. Main thread only.
class CourseData {
public:
    static constexpr int kCourseLength = 30;
    static constexpr int kHelpRows = 4;

    // Loads the six files under Data/ through the engine's file lookup, logging one line per row.
    void load();
    // The two halves of load: the normal rows, then the tutorial, duel and race tables.
    void loadNormal();
    void loadOthers();

    // Appends the rows of file to table, logging "========= <label> <n>   count <N>" for each row.
    static void loadRows(const char* file, const char* label, std::vector<engine::RefPtr<WallInfo>>& table);
    // Appends the courses of file (first 30 entries each) to table, logging like loadRows; entries must be
    // positions below rowCount.
    static void loadCourses(const char* file, const char* label, std::size_t rowCount,
                            std::vector<std::vector<int>>& table);

    // Normal play at course position cursor: a weighted draw among the rows valid there (walk stops at the
    // first row starting after cursor, rows ended before it are skipped, weight iWeight / 10, picked by
    // random mod total with the test r <= w). The safe row when no row carries weight there. Advances
    // cursor by one.
    WallInfo* nextNormal(int& cursor);
    // Tutorial: row helpIndex, then helpIndex advances 0, 1, 2, 3, 0, ...
    WallInfo* nextHelp(int& helpIndex);
    // World race course (0-based) at cursor; cursor advances and wraps at 30.
    WallInfo* nextRace(int course, int& cursor) const;
    // Duel and revenge course (the opponent's course number, 1-based) at cursor; cursor wraps at 30.
    WallInfo* nextDuel(int tollgate, int& cursor) const;

    // The row that stands in for a broken one; weight 10, valid at every position.
    static WallInfo* safeRow();
    // Logs every normal position that offers no weighted row, as nextNormal counts them; n log n in the rows.
    static void checkNormalRows(const char* file, const std::vector<engine::RefPtr<WallInfo>>& rows);

    std::vector<engine::RefPtr<WallInfo>> arrNorInfos;
    std::vector<engine::RefPtr<WallInfo>> arrNorCandidates;
    std::vector<engine::RefPtr<WallInfo>> arrHelpInfos;
    std::vector<engine::RefPtr<WallInfo>> arrPvpInfos;
    std::vector<std::vector<int>> vecPvpIndexs;
    std::vector<engine::RefPtr<WallInfo>> arrVsInfos;
    std::vector<std::vector<int>> vecVsIndexs;

private:
    static WallInfo* courseRow(const std::vector<std::vector<int>>& courses,
                               const std::vector<engine::RefPtr<WallInfo>>& rows, int course, int& cursor);
};

} // namespace game
