// The six course tables: the format the game reads and the rules it relies on without checking.

#include "tests/assets/AssetFiles.h"

#include <charconv>
#include <map>
#include <set>

namespace {

using asset_test::readPlist;
using asset_test::split;

// Parses the course tables and checks what a draw of walls needs from them. Text passes from
// rowsInKeyOrder, which proves the keys run without a gap, through readRows, which turns each
// string into a Row and checks its ranges, to the tests. The normal course tests then ask
// candidates which rows apply at a position, and that walk is right only while the rows are sorted
// by startIndex. The fixed courses are instead lists of zero-based indexes into a row table. The
// helpers report bad data and carry on, so tests assert the table's size before indexing into it.
struct Row {
    double holeTop = 0;
    double holeSize = 0;
    int wallType = 0;
    int startIndex = 0;
    int endIndex = 0;
    int weight = 0;
    double coinRate = 0;
    int springTimes = 0;
};

// Succeeds only when the whole text is one number: "12" passes, while "12x", " 12" and an empty
// string fail. For int, "1.5" fails too, because parsing stops at the point. When no number can be
// read, out keeps its earlier value.
template <typename T> bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Values in key order 1..N; a failed expectation when any other key is present or one is missing.
std::vector<std::string> rowsInKeyOrder(const char* file) {
    auto root = readPlist(file);
    std::vector<std::string> rows;
    if (!root) {
        return rows;
    }
    // Keys are unique, so finding 1 to n among n entries also rules out any other key. With keys
    // 1, 2 and 4, n is 3 and the lookup of 3 fails.
    const std::size_t n = root->size();
    EXPECT_GT(n, 0u) << file;
    for (std::size_t key = 1; key <= n; ++key) {
        const engine::Value* value = root->get(std::to_string(key));
        EXPECT_TRUE(value && value->isString()) << file << " has no string under key " << key;
        // A missing key still adds an empty string, so that element i always belongs to key i + 1.
        rows.push_back(value ? value->text() : "");
    }
    return rows;
}

std::vector<Row> readRows(const char* file) {
    std::vector<Row> rows;
    for (const std::string& text : rowsInKeyOrder(file)) {
        const auto f = split(text, "|");
        Row r;
        // The size test comes first, so no field is read from a short split. Parsing stops at the
        // first bad field and the later ones stay 0, which can set off the range checks below as
        // well.
        const bool ok = f.size() == 8 && parseNumber(f[0], r.holeTop) && parseNumber(f[1], r.holeSize) &&
                        parseNumber(f[2], r.wallType) && parseNumber(f[3], r.startIndex) &&
                        parseNumber(f[4], r.endIndex) && parseNumber(f[5], r.weight) &&
                        parseNumber(f[6], r.coinRate) && parseNumber(f[7], r.springTimes);
        EXPECT_TRUE(ok) << file << ": row \"" << text << "\" is not eight numbers";
        // The opening lies where a bouncing hero can reach it, below the top and above the ground strip.
        EXPECT_GE(r.holeTop, 0.05) << file << ": " << text;
        EXPECT_GE(r.holeSize, 0.14) << file << ": " << text;
        // Together with the least size of 0.14, this keeps holeTop at 0.56 or less.
        EXPECT_LE(r.holeTop + r.holeSize, 0.7) << file << ": " << text;
        EXPECT_TRUE(r.wallType >= 1 && r.wallType <= 3) << file << ": " << text;
        EXPECT_TRUE(r.coinRate >= 0 && r.coinRate <= 1) << file << ": " << text;
        EXPECT_TRUE(r.springTimes >= 1 && r.springTimes <= 3) << file << ": " << text;
        // A bad row is kept, since dropping it would shift the indexes of the rows after it.
        rows.push_back(r);
    }
    return rows;
}

// The rows the normal draw considers at a course position, as the game walks the table.
std::vector<const Row*> candidates(const std::vector<Row>& rows, int position) {
    std::vector<const Row*> out;
    for (const Row& r : rows) {
        // Stops at the first row that starts later, so a row out of order behind it would never be
        // seen.
        if (r.startIndex > position) {
            break;
        }
        // Both ends are inclusive and -1 means no end: a row from 3 to 7 counts at 3 and at 7 but
        // not at 8. The pointers refer into rows, which must outlive the result.
        if (r.endIndex == -1 || r.endIndex >= position) {
            out.push_back(&r);
        }
    }
    return out;
}

constexpr int kFarPastAnyScore = 5000;

TEST(CourseData, NormalCourseIsSortedAndDrawableAtEveryPosition) {
    const auto rows = readRows("Data/wallinfo.plist");
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Equal start indexes are allowed; only a step backwards fails.
        EXPECT_LE(rows[i - 1].startIndex, rows[i].startIndex) << "row " << i + 1 << " is out of order";
    }
    for (int pos = 0; pos <= kFarPastAnyScore; ++pos) {
        int total = 0;
        for (const Row* r : candidates(rows, pos)) {
            // Each weight is divided before the sum, so two rows of weight 9 add 0, not 1, and a
            // row of 25 adds 2.
            total += r->weight / 10;
        }
        ASSERT_GT(total, 0) << "no row of weight >= 10 at course position " << pos;
    }
}

TEST(CourseData, NormalCourseStartsGentleAndGetsHarder) {
    const auto rows = readRows("Data/wallinfo.plist");
    ASSERT_FALSE(rows.empty());
    std::set<int> types;
    for (const Row& r : rows) {
        types.insert(r.wallType);
    }
    // Exact equality asks for all three wall types and admits no other.
    EXPECT_EQ(types, (std::set<int>{1, 2, 3}));
    for (int pos = 0; pos < 3; ++pos) {
        for (const Row* r : candidates(rows, pos)) {
            EXPECT_EQ(r->wallType, 1) << "an early wall moves at position " << pos;
            EXPECT_GE(r->holeSize, 0.3) << "an early opening is narrow at position " << pos;
            EXPECT_EQ(r->springTimes, 3) << "an early spring breaks soon at position " << pos;
        }
    }
    // Weighted mean opening of still walls (moving ones get wider openings to stay fair) and mean bounces.
    auto mean = [&](int pos, auto field) {
        double sum = 0;
        double weights = 0;
        for (const Row* r : candidates(rows, pos)) {
            const int weight = r->weight / 10; // whole tenths
            sum += field(*r) * weight;
            weights += weight;
        }
        // If all weights round down to 0, this is 0 / 0, a NaN, and the comparisons below then
        // fail.
        return sum / weights;
    };
    auto still = [](const Row& r) { return r.wallType == 1 ? r.holeSize : 0.0; };
    auto stillShare = [](const Row& r) { return r.wallType == 1 ? 1.0 : 0.0; };
    auto bounces = [](const Row& r) { return double(r.springTimes); };
    const int early = 1;
    const int late = 150;
    // Dividing by the share of still walls cancels the moving ones out of the mean. With tenths of
    // 2 and 1 on still openings of 0.4 and 0.3, and 1 on a moving wall, it is (1.1 / 4) / (3 / 4),
    // about 0.367, the mean of the still walls alone.
    EXPECT_GT(mean(early, still) / mean(early, stillShare), mean(late, still) / mean(late, stillShare));
    EXPECT_GT(mean(early, bounces), mean(late, bounces));
}

TEST(CourseData, CoinsAreCommonEnoughToCollect) {
    const auto rows = readRows("Data/wallinfo.plist");
    int withCoins = 0;
    for (const Row& r : rows) {
        withCoins += r.coinRate > 0 ? 1 : 0;
    }
    // Strictly more than half: of 10 rows, 6 must have a coin rate above 0. An empty table fails
    // as well, as 0 is not greater than 0.
    EXPECT_GT(withCoins * 2, int(rows.size())) << "most walls may carry a coin";
}

TEST(CourseData, TutorialHasFourRowsWithTheCoinInTheOpening) {
    const auto rows = readRows("Data/help.plist");
    ASSERT_GE(rows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The tutorial coin sits at 0.4 of the height from the top.
        EXPECT_LT(rows[i].holeTop, 0.4) << "help row " << i + 1;
        EXPECT_GT(rows[i].holeTop + rows[i].holeSize, 0.4) << "help row " << i + 1;
    }
}

struct CourseFiles {
    const char* rows;
    const char* courses;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// output.
void PrintTo(const CourseFiles& files, std::ostream* out) {
    *out << files.courses << " over " << files.rows;
}

class FixedCourses : public ::testing::TestWithParam<CourseFiles> {};

TEST_P(FixedCourses, TenCoursesOfThirtyValidEntries) {
    const auto rows = readRows(GetParam().rows);
    ASSERT_FALSE(rows.empty());
    const auto courses = rowsInKeyOrder(GetParam().courses);
    ASSERT_GE(courses.size(), 10u) << GetParam().courses;
    for (std::size_t c = 0; c < courses.size(); ++c) {
        const auto entries = split(courses[c], "|");
        ASSERT_GE(entries.size(), 30u) << GetParam().courses << " course " << c + 1;
        for (std::size_t i = 0; i < 30; ++i) {
            // Entries count rows from 0, so entry 0 means the row under key 1. The -1 stays in
            // place when parsing finds no number.
            int index = -1;
            EXPECT_TRUE(parseNumber(entries[i], index) && index >= 0 && index < int(rows.size()))
                << GetParam().courses << " course " << c + 1 << " entry " << i << " = " << entries[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DuelAndRace, FixedCourses,
                         ::testing::Values(CourseFiles{"Data/pvpinfos.plist", "Data/pvpindexs.plist"},
                                           CourseFiles{"Data/vsinfos.plist", "Data/vsindexs.plist"}),
                         [](const auto& p) {
                             // Skips the five characters of "Data/" and takes "pvp" or "vs" as the
                             // test name suffix, which must be unique within the suite.
                             return std::string(p.param.rows).substr(5, p.param.rows[5] == 'p' ? 3 : 2);
                         });

} // namespace
