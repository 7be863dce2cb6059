/*
 * Feeds slash-separated revenge records to the parser and checks the seven fields it reads, then
 * checks that store copies them into the app state. Each table row runs as a test under its own
 * name. Parsing gives an optional, empty when fewer than seven fields are found, and the field
 * checks are then skipped.
 */
#include "game/online/RevengeRecord.h"

#include "engine/base/AutoreleasePool.h"
#include "game/app/AppState.h"

#include <gtest/gtest.h>

namespace {

using game::RevengeRecord;

struct RecordCase {
    const char* name;
    const char* text;
    bool usable;
    // Compared only when usable is true; the other rows leave it empty.
    RevengeRecord expected;
};

// GoogleTest finds this by argument type and prints a failing row with it, so it must stay in the
// same namespace as RecordCase.
void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.name << ": \"" << c.text << '"';
}

// The fields run device id, name, level, hero, course, score, increment id. Empty parts are
// dropped before counting, so "a1b2//7/3/4/15/99" has six and is refused. Courses 10 and 12 become
// 5, while 0 and -4 become 1.
const RecordCase kRecords[] = {
    {"SevenFields", "a1b2/player9/7/3/4/15/99", true, {"a1b2", "player9", 7, 3, 4, 15, 99}},
    {"NineFieldsKeepTheLastSevenAndCourseTwelveIsFive",
     "x/y/a1b2/player9/7/3/12/15/99",
     true,
     {"a1b2", "player9", 7, 3, 5, 15, 99}},
    {"CourseNineStays", "a1b2/player9/7/3/9/15/99", true, {"a1b2", "player9", 7, 3, 9, 15, 99}},
    {"CourseTenIsFive", "a1b2/player9/7/3/10/15/99", true, {"a1b2", "player9", 7, 3, 5, 15, 99}},
    // The name's own "/" splits it: its first part is ignored, its second taken for the name.
    {"NameHoldingASlashShiftsTheFields", "a1b2/pl/ayer9/7/3/4/15/99", true, {"pl", "ayer9", 7, 3, 4, 15, 99}},
    {"DoubleSlashIsOneSeparator", "a1b2//player9/7/3/4/15/99", true, {"a1b2", "player9", 7, 3, 4, 15, 99}},
    {"SlashesAtTheEndsMakeNoField", "/a1b2/player9/7/3/4/15/99/", true, {"a1b2", "player9", 7, 3, 4, 15, 99}},
    // Course 1 is played for anything below it, and the reports must name the course played.
    {"NumbersReadTheirLeadingDigitsAndCourseMinusFourIsOne",
     "a1b2/player9/ 7x/+3/-4/15.8/abc",
     true,
     {"a1b2", "player9", 7, 3, 1, 15, 0}},
    {"CourseZeroIsOne", "a1b2/player9/7/3/0/15/99", true, {"a1b2", "player9", 7, 3, 1, 15, 99}},
    {"CourseOneStays", "a1b2/player9/7/3/1/15/99", true, {"a1b2", "player9", 7, 3, 1, 15, 99}},
    {"AHugeNumberIsClamped",
     "a1b2/player9/99999999999/3/4/15/99",
     true,
     {"a1b2", "player9", 2147483647, 3, 4, 15, 99}},
    {"SixFields", "player9/7/3/4/15/99", false, {}},
    {"SixFieldsWithEmptyOnes", "a1b2//7/3/4/15/99", false, {}},
    {"Empty", "", false, {}},
};

class RevengeRecordTest : public ::testing::TestWithParam<RecordCase> {
protected:
    // A member, so that a pool is open for the whole test body.
    engine::AutoreleasePool pool;
};

TEST_P(RevengeRecordTest, ParsesTheLastSevenFields) {
    const RecordCase& c = GetParam();
    const auto record = RevengeRecord::parse(c.text);
    ASSERT_EQ(record.has_value(), c.usable);
    if (!record) return;
    EXPECT_EQ(record->deviceId, c.expected.deviceId);
    EXPECT_EQ(record->name, c.expected.name);
    EXPECT_EQ(record->level, c.expected.level);
    EXPECT_EQ(record->heroId, c.expected.heroId);
    EXPECT_EQ(record->tollgate, c.expected.tollgate);
    EXPECT_EQ(record->score, c.expected.score);
    EXPECT_EQ(record->incrementId, c.expected.incrementId);
}

// GoogleTest needs these names to be unique and made of letters and digits, so a new row's name
// must keep to that.
INSTANTIATE_TEST_SUITE_P(Records, RevengeRecordTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<RecordCase>& row) { return row.param.name; });

TEST(RevengeRecordStoreTest, FillsTheOpponentRecord) {
    engine::AutoreleasePool pool;
    game::AppState state;
    // This text is the table's first row, known to parse, so the optional is used without a check.
    // Its values all differ, so two swapped fields would show.
    RevengeRecord::parse("a1b2/player9/7/3/4/15/99")->store(state);
    EXPECT_EQ(state.strEnemyDeviceID, "a1b2");
    EXPECT_EQ(state.strEnemyName, "player9");
    EXPECT_EQ(state.iEnemyLevel, 7);
    EXPECT_EQ(state.iEnemyHeroId, 3);
    EXPECT_EQ(state.iEnemyTollgate, 4);
    EXPECT_EQ(state.iEnemyScore, 15);
    EXPECT_EQ(state.iIncrementId, 99);
}

} // namespace
