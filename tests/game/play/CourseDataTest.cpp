/*
 * Checks how wall rows and courses are read from property lists, what takes the place of bad data,
 * and how rows are drawn from the resulting tables. Loading cases write small lists into a scratch
 * folder and compare both the tables and the captured log. Drawing cases mostly fill the tables by
 * hand and pass a cursor, which the draw itself moves on. The two halves meet in the safe row:
 * loading puts it where a row is unusable, and a draw returns it where no row has weight. The
 * asset root, the log sink and the random seed are shared beyond a single case.
 */
#include "game/play/CourseData.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace game {
namespace {

namespace fs = std::filesystem;

// Writes property lists of "|"-rows into a scratch folder and records the log while a case runs.
class CourseDataTest : public ::testing::Test {
protected:
    // The folder carries the name of the case, so cases do not read each other's files.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("course_data_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir);
        // setSink hands back the sink it replaces, kept for TearDown. Each line is copied into a
        // string, because a view is good only as long as the text behind it.
        previous = engine::Log::setSink([this](std::string_view line) { log.emplace_back(line); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture and must be gone before the fixture is, or a
        // later log line would be written into a destroyed vector.
        engine::Log::setSink(previous);
        fs::remove_all(dir);
    }

    // Entries written in the order given, so key order and file order can differ.
    std::string plist(const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
        // The name may contain a subfolder, which has to exist already, since opening a stream
        // creates no folders.
        const fs::path path = dir / name;
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& [key, value] : entries)
            out << "<key>" << key << "</key><string>" << value << "</string>\n";
        out << "</dict>\n</plist>\n";
        // The stream is closed as the function returns, so the file is complete before the caller
        // loads it.
        return path.string();
    }

    bool logged(const std::string& text) const {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    // Consecutive positions, each followed by a separator: course(5, 29) runs from 5 to 33.
    // Because of the trailing separator, a text appended to 29 entries becomes entry 30.
    static std::string course(int first, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::to_string(first + i) + "|";
        return text;
    }

    // Declared first and therefore destroyed last, so the pool spans the whole case.
    engine::AutoreleasePool pool;
    fs::path dir;
    engine::Log::Sink previous;
    std::vector<std::string> log;
};

TEST_F(CourseDataTest, RowsComeInKeyOrderWithOneLogLinePerRow) {
    // The fields are hole top, hole size, type, start, end, weight, coin rate and spring bounces.
    // The file order is 3, 1, 5, 2, 4, while the types 1, 2, 3 of the first three results follow
    // the keys. Row 4 has doubled, leading and trailing separators and still counts as eight
    // fields.
    const std::string file = plist("rows.plist", {{"3", "0.3|0.2|3|0|-1|10|0|1"},
                                                  {"1", "0.3|0.2|1|0|-1|100|0.5|3"},
                                                  {"5", "0.5|0.2|1|0|-1|10|0|3"},
                                                  {"2", "0.3|0.2|2|0|-1|10|0|2"},
                                                  {"4", "||0.4|0.2|1||0|-1|10|0|3|"}});
    std::vector<engine::RefPtr<WallInfo>> rows;
    CourseData::loadRows(file.c_str(), "nor intdex", rows);

    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1]->iWallType, 2);
    EXPECT_EQ(rows[2]->iWallType, 3);
    EXPECT_FLOAT_EQ(rows[3]->fHoleTop, 0.4f); // runs of "|" are one separator
    const WallInfo& first = *rows[0];
    EXPECT_FLOAT_EQ(first.fHoleTop, 0.3f);
    EXPECT_FLOAT_EQ(first.fHoleSize, 0.2f);
    EXPECT_EQ(first.iWallType, 1);
    EXPECT_EQ(first.iStartIndex, 0);
    EXPECT_EQ(first.iEndIndex, -1);
    EXPECT_EQ(first.iWeight, 100);
    EXPECT_FLOAT_EQ(first.fCoinRate, 0.5f);
    EXPECT_EQ(first.iSpringTimes, 3);
    const std::vector<std::string> expected = {
        "========= nor intdex 1   count 5", "========= nor intdex 2   count 5",
        "========= nor intdex 3   count 5", "========= nor intdex 4   count 5",
        "========= nor intdex 5   count 5"};
    // The whole log is compared, so a complaint about these valid rows would fail the case too.
    EXPECT_EQ(log, expected);
}

TEST_F(CourseDataTest, BrokenRowsAreLoggedWithFileAndRowAndReplacedBySafeRows) {
    struct Case {
        const char* value;
        const char* message;
    };
    // Each text breaks one rule. Bounces must be 1 to 3, so 4 and 0 are both refused. "0.2x"
    // starts with a number, so a parser that stops at the first odd character without checking the
    // rest would let it through.
    const std::vector<Case> cases = {
        {"0.3|0.2|1|0|-1|10|0", "row 1: 7 of 8 fields"},
        {"0.3|0.2|one|0|-1|10|0|3", "row 2: a field is not a number"},
        {"0.3|0.2|1|0|-1|10|0|4", "row 3: 4 spring bounces"},
        {"0.3|0.2|1|0|-1|10|0|0", "row 4: 0 spring bounces"},
        {"0.3|0.2x|1|0|-1|10|0|3", "row 5: a field is not a number"},
    };
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t i = 0; i < cases.size(); ++i)
        entries.emplace_back(std::to_string(i + 1), cases[i].value);
    // Key 7 instead of 6: six entries, key 6 missing.
    entries.back().first = "7";
    // Puts the text of case 5 back under its key, which the renaming left vacant. Six entries make
    // six rows with the keys 1 to 6; number 6 has no entry, and what stands under 7 is not used.
    entries.emplace_back("5", "0.3|0.2x|1|0|-1|10|0|3");
    const std::string file = plist("broken.plist", entries);

    std::vector<engine::RefPtr<WallInfo>> rows;
    CourseData::loadRows(file.c_str(), "t", rows);
    ASSERT_EQ(rows.size(), 6u);
    // The pointer itself is compared: all unusable rows share one object, so a change made through
    // one table would show in the others.
    for (const auto& row : rows)
        EXPECT_EQ(row.get(), CourseData::safeRow());
    for (const Case& c : cases)
        EXPECT_TRUE(logged(file + " " + c.message)) << c.message;
    EXPECT_TRUE(logged(file + " row 6: missing"));
}

TEST_F(CourseDataTest, SafeRowIsAStillWallValidEverywhere) {
    const WallInfo& row = *CourseData::safeRow();
    EXPECT_EQ(row.iWallType, 1);
    EXPECT_EQ(row.iStartIndex, 0);
    EXPECT_EQ(row.iEndIndex, -1);
    // A draw counts the weight divided by ten in whole numbers, so anything below 10 would count
    // as nothing.
    EXPECT_GE(row.iWeight, 10);
    EXPECT_EQ(row.iSpringTimes, 3);
    EXPECT_GT(row.fHoleTop + row.fHoleSize, row.fHoleTop);
}

TEST_F(CourseDataTest, CoursesKeepThirtyEntriesAndRefusePositionsOutsideTheRowTable) {
    // Row 1 has one field too many and row 2 one too few. Rows 3 to 5 have thirty with a bad last
    // one: 40 is the first position past a table of 40 rows, -1 lies before it and x is no number.
    const std::string file = plist("courses.plist", {{"1", course(0, 31)},
                                                     {"2", course(5, 29)},
                                                     {"3", course(0, 29) + "40|"},
                                                     {"4", course(0, 29) + "-1"},
                                                     {"5", course(0, 29) + "x"}});
    std::vector<std::vector<int>> courses;
    CourseData::loadCourses(file.c_str(), "t", 40, courses);
    ASSERT_EQ(courses.size(), 5u);
    // Courses with errors are brought to full length as well, so entries 0 to 29 can be read
    // without a check.
    for (const auto& c : courses)
        EXPECT_EQ(c.size(), 30u);
    EXPECT_EQ(courses[0][29], 29); // the 31st field is not read
    EXPECT_EQ(courses[1][0], 5);
    EXPECT_EQ(courses[1][28], 33);
    // A missing or refused entry becomes 0, the one position that exists in any table that has
    // rows.
    EXPECT_EQ(courses[1][29], 0);
    EXPECT_TRUE(logged(file + " row 2: 29 of 30 entries"));
    for (int row = 3; row <= 5; ++row) {
        EXPECT_EQ(courses[static_cast<std::size_t>(row - 1)][29], 0);
        EXPECT_TRUE(logged(file + " row " + std::to_string(row) + ": entry 30 is not a position below 40"));
    }
}

TEST_F(CourseDataTest, MissingFilesLeaveUsableTables) {
    CourseData data;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // The file utilities are a single shared instance, so the old root is put back as soon as the
    // load is done.
    const std::string root = files.getAssetsRoot();
    files.setAssetsRoot(dir.string());
    data.load();
    files.setAssetsRoot(root);
    EXPECT_EQ(data.arrNorInfos.size(), 1u);
    // Four rows and not one, because the help draw cycles through the first four.
    EXPECT_EQ(data.arrHelpInfos.size(), 4u);
    int cursor = 7;
    // The safe row starts at 0 and has no end, so it is valid at position 7 as well, and the
    // cursor moves on as it does with a full table.
    EXPECT_EQ(data.nextNormal(cursor), CourseData::safeRow());
    EXPECT_EQ(cursor, 8);
    EXPECT_EQ(data.nextDuel(3, cursor), CourseData::safeRow());
    EXPECT_EQ(data.nextRace(0, cursor), CourseData::safeRow());
    int help = 0;
    EXPECT_EQ(data.nextHelp(help), CourseData::safeRow());
    EXPECT_TRUE(logged("Data/wallinfo.plist row 1: no rows"));
    EXPECT_TRUE(logged("Data/vsindexs.plist row 1: no courses"));
}

TEST_F(CourseDataTest, ShippedFilesLoadWithoutComplaint) {
    CourseData data;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string root = files.getAssetsRoot();
    // The macro has to expand to a string literal, because it is joined with the path next to it
    // at compile time.
    files.setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets");
    data.load();
    files.setAssetsRoot(root);
    EXPECT_GE(data.arrHelpInfos.size(), 4u);
    EXPECT_GE(data.vecPvpIndexs.size(), 10u);
    EXPECT_GE(data.vecVsIndexs.size(), 10u);
    EXPECT_TRUE(logged("========= nor intdex 1   count "));
    EXPECT_TRUE(logged("========= pvpintdex 1   count "));
    EXPECT_TRUE(logged("========= vsindex intdex 10   count 10"));
    // The progress lines checked above contain neither of the two texts searched for, whereas
    // complaints such as "row 2: 29 of 30 entries" do.
    for (const auto& line : log)
        EXPECT_EQ(line.find(" row "), std::string::npos) << line;
    for (const auto& line : log)
        EXPECT_EQ(line.find("safe row"), std::string::npos) << line;
}

// ---- the draws ----

WallInfo* row(int startIndex, int endIndex, int weight) {
    return WallInfo::create(0.3f, 0.2f, 1, startIndex, endIndex, weight, 0.0f, 3);
}

TEST_F(CourseDataTest, NormalDrawCountsWeightOverTenAndPicksWithRAtMostW) {
    CourseData data;
    // Weights 1, 2, 7: r in 0..9; r <= w gives the first r 0..1, the second r 2..3, the third r 4..9.
    data.arrNorInfos = {row(0, -1, 10), row(0, -1, 29), row(0, -1, 79)};
    // A fixed seed repeats the same draws on each run, so the shares below cannot fail by chance
    // now and then.
    engine::Random::seed(7);
    std::map<WallInfo*, int> picks;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        int cursor = 0;
        ++picks[data.nextNormal(cursor)];
        EXPECT_EQ(cursor, 1);
    }
    // For r = 3 the first row's 1 is too small; the remaining 2 is at most 2, so the second row is
    // drawn. Compared with "less than", the shares would be 0.1, 0.2 and 0.7. At 20,000 draws
    // chance moves a share by about 0.003, so a tolerance of 0.02 tells the two rules apart.
    EXPECT_NEAR(picks[data.arrNorInfos[0].get()] / double(kDraws), 0.2, 0.02);
    EXPECT_NEAR(picks[data.arrNorInfos[1].get()] / double(kDraws), 0.2, 0.02);
    EXPECT_NEAR(picks[data.arrNorInfos[2].get()] / double(kDraws), 0.6, 0.02);
}

// Weight 9 divided by ten is 0 in whole numbers and weight 10 is 1. At r = 0 the test 0 <= 0
// already holds for the first row.
TEST_F(CourseDataTest, NormalDrawFirstCandidateWinsAtRZeroEvenWithoutWeight) {
    CourseData data;
    // Weights 0 and 1: total 1, so r is always 0 and the weightless first row wins.
    data.arrNorInfos = {row(0, -1, 9), row(0, -1, 10)};
    engine::Random::seed(1);
    for (int i = 0; i < 50; ++i) {
        int cursor = 0;
        EXPECT_EQ(data.nextNormal(cursor), data.arrNorInfos[0].get());
    }
}

TEST_F(CourseDataTest, NormalDrawHonoursStartAndEndIndex) {
    CourseData data;
    // The end index is inclusive: this row can still be drawn at position 5 and no longer at 6.
    WallInfo* early = row(0, 5, 10);
    WallInfo* late = row(3, -1, 10);
    // The search stops at the first row that starts later than the position. At position 2 it
    // stops at the row starting at 3 and does not see this one, although it starts at 1. A table
    // must therefore be ordered by start index for its rows to count from their own start.
    WallInfo* unsorted = row(1, -1, 1000); // after a row starting at 3: never reached before position 3
    data.arrNorInfos = {early, late, unsorted};
    const struct {
        int position;
        std::vector<WallInfo*> allowed;
    } cases[] = {
        {0, {early}},
        {2, {early}},
        {3, {early, late, unsorted}},
        {5, {early, late, unsorted}},
        {6, {late, unsorted}},
        {500, {late, unsorted}},
    };
    engine::Random::seed(3);
    for (const auto& c : cases) {
        // Forty draws check that nothing outside the allowed set comes up, not that each allowed
        // row does.
        for (int i = 0; i < 40; ++i) {
            int cursor = c.position;
            WallInfo* drawn = data.nextNormal(cursor);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), drawn), c.allowed.end())
                << "position " << c.position;
            EXPECT_EQ(cursor, c.position + 1);
        }
    }
}

TEST_F(CourseDataTest, NormalPositionWithoutWeightIsLoggedAndDrawsTheSafeRow) {
    // Row 1 covers positions 0 and 1 and row 2 begins at 3, which leaves position 2 with a total
    // weight of 0.
    const std::string file =
        plist("gap.plist", {{"1", "0.3|0.2|1|0|1|10|0|3"}, {"2", "0.3|0.2|1|3|-1|10|0|3"}});
    CourseData data;
    CourseData::loadRows(file.c_str(), "t", data.arrNorInfos);
    int cursor = 2;
    EXPECT_EQ(data.nextNormal(cursor), CourseData::safeRow());
    cursor = 3;
    EXPECT_EQ(data.nextNormal(cursor), data.arrNorInfos[1].get());
}

// The positions a draw finds no weight at, counted the slow way: every row at every position that matters.
std::vector<std::string> positionsWithoutWeight(const std::vector<engine::RefPtr<WallInfo>>& rows) {
    // The set of valid rows can change only where a row starts or just after one ends, so these
    // positions and 0 are enough. With ends at 5 and the next start at 9, the gap is found at 6
    // and not again at 7 and 8.
    std::vector<std::int64_t> positions = {0};
    for (const auto& row : rows) {
        if (row->iStartIndex > 0) positions.push_back(row->iStartIndex);
        // Widened before adding 1, since an end of 2147483647 would overflow an int.
        if (row->iEndIndex >= 0) positions.push_back(std::int64_t{row->iEndIndex} + 1);
    }
    std::sort(positions.begin(), positions.end());
    // unique removes only neighbouring duplicates, hence the sort before it. A position left in
    // twice would be reported twice.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<std::string> lines;
    for (std::int64_t position : positions) {
        std::int64_t total = 0;
        for (const auto& row : rows) {
            // Leaves the loop instead of skipping the row, like the draw, which does not look past
            // the first row that starts later.
            if (row->iStartIndex > position) break;
            if (row->iEndIndex != -1 && row->iEndIndex < position) continue;
            // Division truncates towards zero: -9 counts as 0 and -12 as -1. Negative weights thus
            // lower the total, which is why it is compared with <= 0 below.
            total += row->iWeight / 10;
        }
        if (total <= 0)
            lines.push_back("t: no row with weight at position " + std::to_string(position) +
                            ", safe row used there");
    }
    return lines;
}

std::vector<std::string> weightLines(const std::vector<std::string>& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.find("no row with weight") != std::string::npos) lines.push_back(line);
    return lines;
}

// Rows out of order, ended early, without end, of negative and zero weight: the check finds what a draw
// finds.
TEST_F(CourseDataTest, TheWeightCheckFindsThePositionsADrawFindsEmpty) {
    // The standard fixes the number sequence of mt19937 for a given seed, so a failing table
    // number leads to the same table again.
    std::mt19937 random(23);
    for (int table = 0; table < 300; ++table) {
        std::vector<engine::RefPtr<WallInfo>> rows;
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            // Starts run from -5 to 54. About one row in four has no end; the others end between 3
            // before and 16 after their start, so some are valid nowhere. Weights run from -12 to
            // 37.
            const int start = static_cast<int>(random() % 60) - 5;
            const int end = random() % 4 == 0 ? -1 : start + static_cast<int>(random() % 20) - 3;
            const int weight = static_cast<int>(random() % 50) - 12;
            rows.emplace_back(WallInfo::create(0.3f, 0.2f, 1, start, end, weight, 0, 3));
        }
        log.clear();
        CourseData::checkNormalRows("t", rows);
        // The order counts as well: the lines have to come with ascending positions, each position
        // once.
        ASSERT_EQ(weightLines(log), positionsWithoutWeight(rows)) << "table " << table;
    }
}

// A table of 200,000 rows, each valid at one position of its own; two positions have nothing to draw.
TEST_F(CourseDataTest, TheWeightCheckOfALargeTableFindsItsTwoEmptyPositions) {
    constexpr int kRows = 200000;
    constexpr int kWeightless = 123456;
    std::vector<engine::RefPtr<WallInfo>> rows;
    rows.reserve(kRows);
    // Row i is valid at position i alone, and weight 9 leaves position 123456 with 0. Position
    // 200000 is the first after the last end. Going through the rows anew for each position, as
    // the helper above does, would take about 20 billion steps here.
    for (int i = 0; i < kRows; ++i)
        rows.emplace_back(WallInfo::create(0.3f, 0.2f, 1, i, i, i == kWeightless ? 9 : 10, 0, 3));
    CourseData::checkNormalRows("t", rows);
    EXPECT_EQ(weightLines(log),
              (std::vector<std::string>{"t: no row with weight at position 123456, safe row used there",
                                        "t: no row with weight at position 200000, safe row used there"}));
}

struct ExtremeRows {
    const char* what;
    std::vector<std::string> rows;
    int cursor;          // a position to draw at
    // A value of -2 accepts any row of the table.
    int drawn;           // the 0-based row drawn there, -1 for the safe row
    const char* logLine; // part of a line the check writes, or ""
};

// Numbers from the data bound nothing the load or a draw loops over or adds up.
TEST_F(CourseDataTest, ExtremeIndicesAndWeightsNeitherFreezeNorOverflow) {
    // In the first case the gap begins at 6 and lasts until 2000000000, far too long to walk
    // position by position. In the weights case each row counts 214748364; ten of them just fit an
    // int and the eleventh would overflow it, and there are ninety. "inf" and "nan" are refused
    // like words, so both rows of the last case become the safe row.
    const ExtremeRows cases[] = {
        {"a start far out",
         {"0.3|0.2|1|0|5|10|0|3", "0.3|0.2|1|2000000000|-1|10|0|3"},
         2000000000,
         1,
         "no row with weight at position 6,"},
        {"the largest end", {"0.3|0.2|1|0|2147483647|10|0|3"}, 2147483646, 0, ""},
        {"the largest start", {"0.3|0.2|1|0|-1|10|0|3", "0.3|0.2|1|2147483647|-1|0|0|3"}, 5, 0, ""},
        {"the smallest start and end",
         {"0.3|0.2|1|-2147483648|-2147483648|10|0|3"},
         0,
         -1,
         "no row with weight at position 0,"},
        {"weights that overflow a sum", std::vector<std::string>(90, "0.3|0.2|1|0|-1|2147483647|0|3"), 7, -2,
         ""},
        {"infinite and undefined numbers",
         {"inf|0.2|1|0|-1|10|0|3", "0.3|nan|1|0|-1|10|0|3"},
         0,
         -1,
         "row 1: a field is not a number"},
    };
    for (const ExtremeRows& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            entries.emplace_back(std::to_string(i + 1), c.rows[i]);
        fs::create_directories(dir / "Data");
        // Opening the file for writing empties it, so no rows of the previous case remain. The
        // folder has to be created first.
        plist("Data/wallinfo.plist", entries);
        engine::FileUtils::getInstance().setAssetsRoot(dir.string());
        CourseData data;
        data.loadNormal();
        if (*c.logLine) {
            EXPECT_TRUE(logged(c.logLine)) << c.logLine;
        }
        // The largest cursor used is 2147483646, so moving it on by one still fits an int.
        int cursor = c.cursor;
        WallInfo* row = data.nextNormal(cursor);
        EXPECT_EQ(cursor, c.cursor + 1);
        if (c.drawn == -1) {
            EXPECT_EQ(row, CourseData::safeRow());
        } else if (c.drawn >= 0) {
            EXPECT_EQ(row, data.arrNorInfos[static_cast<std::size_t>(c.drawn)].get());
        } else {
            EXPECT_NE(std::find_if(data.arrNorInfos.begin(), data.arrNorInfos.end(),
                                   [row](const auto& r) { return r.get() == row; }),
                      data.arrNorInfos.end());
        }
    }
}

TEST_F(CourseDataTest, HelpRowsCycleThroughTheFirstFour) {
    CourseData data;
    // The start index serves as a label that tells which row was returned. Five rows are added so
    // that a fifth one creeping into the cycle would show as 4.
    for (int i = 0; i < 5; ++i)
        data.arrHelpInfos.emplace_back(row(i, -1, 10));
    int index = 0;
    const int expected[] = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    for (int e : expected)
        EXPECT_EQ(data.nextHelp(index)->iStartIndex, e);
    index = 9; // out of range: back to the first row
    EXPECT_EQ(data.nextHelp(index)->iStartIndex, 0);
    EXPECT_EQ(index, 1);
}

TEST_F(CourseDataTest, CoursesWrapAtThirtyAndClampTheirNumber) {
    CourseData data;
    // Here too the start index names the row. Courses point at rows directly, so a row whose start
    // is 6 comes up at cursor 0, where a normal draw would not take it.
    for (int i = 0; i < 40; ++i)
        data.arrPvpInfos.emplace_back(row(i, -1, 10));
    data.arrVsInfos = data.arrPvpInfos;
    for (int c = 0; c < 3; ++c) {
        std::vector<int> entries(30);
        // Course c begins at position 3 * c, so the first row drawn reveals the course: 0, 3 or 6.
        for (int i = 0; i < 30; ++i)
            entries[static_cast<std::size_t>(i)] = (c * 3 + i) % 40;
        data.vecPvpIndexs.push_back(entries);
        data.vecVsIndexs.push_back(entries);
    }
    // Duel course number n is course n - 1; the race's course number is 0-based.
    const struct {
        int course;
        int expectedCourse;
    } duels[] = {{1, 0}, {3, 2}, {0, 0}, {-4, 0}, {11, 2}, {std::numeric_limits<int>::min(), 0}};
    for (const auto& d : duels) {
        int cursor = 0;
        std::vector<int> walked;
        walked.reserve(31);
        // Thirty-one steps over thirty entries: the cursor is back at 0 after the thirtieth and
        // ends at 1.
        for (int i = 0; i < 31; ++i)
            walked.push_back(data.nextDuel(d.course, cursor)->iStartIndex);
        EXPECT_EQ(walked[0], d.expectedCourse * 3) << d.course;
        EXPECT_EQ(walked[29], (d.expectedCourse * 3 + 29) % 40) << d.course;
        EXPECT_EQ(walked[30], walked[0]) << "31st descriptor is the first entry again";
        EXPECT_EQ(cursor, 1);
    }
    // Entry 29 of course 1 is position 3 + 29 = 32, and the cursor wraps to 0 at once.
    int cursor = 29;
    EXPECT_EQ(data.nextRace(1, cursor)->iStartIndex, (3 + 29) % 40);
    EXPECT_EQ(cursor, 0);
    // Both values are out of range: course 7 becomes the last, index 2, and cursor 99 starts over
    // at entry 0, which is position 6.
    cursor = 99;
    EXPECT_EQ(data.nextRace(7, cursor)->iStartIndex, 6);
    EXPECT_EQ(cursor, 1);
}

} // namespace
} // namespace game
