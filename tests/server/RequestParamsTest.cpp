/*
 * Runs one table of parameter values through the accessors of RequestParams and compares the
 * outcome with the row's status. A row becomes a list of at most one name and value pair, one
 * accessor reads it, and a thrown RequestError supplies the status, while no exception counts as
 * 0. Rows come mostly in pairs around a limit, the last value accepted and the first refused, so
 * moving a limit shows up on either side.
 */
#include "RequestParams.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

using server::RequestError;
using server::RequestParams;

// The order matters: PrintTo casts the value to an index into its own list of names, so a new
// check needs its name at the same place there.
enum class Check { Id, Text, Bytes, Integer, Game };

// One parameter ("game" for the game check, else "p"; absent without a value) read by one accessor;
// status 0 means it is accepted.
struct ParamCase {
    const char* name;
    Check check;
    // Absent and empty are different inputs: nullopt adds no pair at all, "" adds a pair with an
    // empty value. Text accepts the empty one and refuses the absent one.
    std::optional<std::string> value;
    int status;
    int low = 0; // Integer: the range; Game: unused
    int high = 0;
    // With an empty key any game that is present passes, but a missing one is still a 400.
    const char* appKey = ""; // Game only
};

// GoogleTest finds this by argument lookup and uses it to describe the row when a test fails. It
// must stay in the namespace of ParamCase to be found.
void PrintTo(const ParamCase& c, std::ostream* out) {
    static const char* const kChecks[] = {"id", "text", "bytes", "integer", "game"};
    *out << c.name << ": " << kChecks[static_cast<int>(c.check)] << "(";
    if (c.value)
        *out << '"' << *c.value << "\" (" << c.value->size() << " bytes)";
    else
        *out << "absent";
    if (c.check == Check::Integer) *out << " in [" << c.low << ", " << c.high << "]";
    if (c.check == Check::Game) *out << " against app key \"" << c.appKey << '"';
    *out << ") -> " << (c.status ? std::to_string(c.status) : std::string("accepted"));
}

// These strings stand above kCases because objects in one file are initialised in order of
// definition, and the table copies them.
const std::string kLongest(RequestParams::kMaxText, 'x');
const std::string kTooLong(RequestParams::kMaxText + 1, 'x');
// 21 three-byte characters and one byte: exactly the longest text, in UTF-8 that must not be cut.
const std::string kLongestUtf8 = [] {
    std::string text;
    // 21 times 3 bytes plus the final "a" makes 64 bytes, though only 22 characters, so a limit
    // counted in characters would be told from one in bytes.
    for (int i = 0; i < 21; ++i)
        text += "\xe3\x81\x82";
    return text + "a";
}();

// The columns are name, check, value, expected status, then low and high, then the app key. Values
// holding a NUL are built with an explicit length, since a plain literal would end at the NUL:
// std::string("a\0b", 3) keeps all three bytes.
const ParamCase kCases[] = {
    {"IdOfOneByte", Check::Id, "a", 0},
    {"IdOfTheLongestLength", Check::Id, kLongest, 0},
    {"IdOfTheLongestLengthInUtf8", Check::Id, kLongestUtf8, 0},
    {"IdOneByteTooLong", Check::Id, kTooLong, 400},
    {"EmptyId", Check::Id, "", 400},
    {"MissingId", Check::Id, std::nullopt, 400},
    {"IdNotUtf8", Check::Id, "a\xff", 400},
    {"EmptyText", Check::Text, "", 0},
    {"TextOfTheLongestLength", Check::Text, kLongest, 0},
    {"TextOneByteTooLong", Check::Text, kTooLong, 400},
    {"TextOneUtf8ByteTooLong", Check::Text, kLongestUtf8 + "b", 400},
    {"TextCutInsideACharacter", Check::Text, "\xe3\x81", 400},
    {"MissingText", Check::Text, std::nullopt, 400},
    {"TextWithANul", Check::Text, std::string("a\0b", 3), 400},
    {"IdWithANul", Check::Id, std::string("\0", 1), 400},
    {"BytesWithANul", Check::Bytes, std::string("a\0b", 3), 0}, // the name filter takes it out
    {"BytesOfTheLongestLength", Check::Bytes, std::string(RequestParams::kMaxText, '\xff'), 0},
    {"BytesOneTooLong", Check::Bytes, std::string(RequestParams::kMaxText + 1, '\xff'), 400},
    {"IntegerAtTheLowEnd", Check::Integer, "0", 0, 0, 999},
    {"IntegerAtTheHighEnd", Check::Integer, "999", 0, 0, 999},
    {"IntegerOneBelow", Check::Integer, "-1", 400, 0, 999},
    {"IntegerOneAbove", Check::Integer, "1000", 400, 0, 999},
    {"IntegerAtALowEndOfOne", Check::Integer, "1", 0, 1, 28},
    {"IntegerZeroBelowALowEndOfOne", Check::Integer, "0", 400, 1, 28},
    {"NegativeRangeAtItsLowEnd", Check::Integer, "-5", 0, -5, -1},
    {"IntegerAtTheLargestInt", Check::Integer, "2147483647", 0, 1, 2147483647},
    {"IntegerPastTheLargestInt", Check::Integer, "2147483648", 400, 1, 2147483647},
    {"IntegerPastEveryType", Check::Integer, "99999999999999999999999", 400, 0, 999},
    {"IntegerWithATail", Check::Integer, "5x", 400, 0, 999},
    {"IntegerWithASign", Check::Integer, "+5", 400, 0, 999},
    {"IntegerWithASpace", Check::Integer, " 5", 400, 0, 999},
    {"EmptyInteger", Check::Integer, "", 400, 0, 999},
    {"MissingInteger", Check::Integer, std::nullopt, 400, 0, 999},
    {"GameEqualToTheAppKey", Check::Game, "sky", 0, 0, 0, "sky"},
    {"GameOfAnotherCase", Check::Game, "Sky", 403, 0, 0, "sky"},
    {"GameStartingWithTheAppKey", Check::Game, "sky2", 403, 0, 0, "sky"},
    {"GameThatTheAppKeyStartsWith", Check::Game, "sk", 403, 0, 0, "sky"},
    {"EmptyGame", Check::Game, "", 403, 0, 0, "sky"},
    {"AnyGameWithoutAnAppKey", Check::Game, "whatever", 0},
    {"MissingGameWithoutAnAppKey", Check::Game, std::nullopt, 400},
};

class RequestParamsTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(RequestParamsTest, AcceptsUpToItsLimitAndRefusesPastIt) {
    const ParamCase& c = GetParam();
    RequestParams::Pairs pairs;
    if (c.value) pairs.emplace_back(c.check == Check::Game ? "game" : "p", *c.value);
    const RequestParams params(pairs);
    // Stays 0 unless a RequestError arrives; an exception of another type is not caught here and
    // fails the test.
    int status = 0;
    std::string read;
    try {
        switch (c.check) {
        case Check::Id:
            read = params.id("p");
            break;
        case Check::Text:
            read = params.text("p");
            break;
        case Check::Bytes:
            read = params.bytes("p");
            break;
        case Check::Integer:
            read = std::to_string(params.integer("p", c.low, c.high));
            break;
        case Check::Game:
            params.checkGame(c.appKey);
            // checkGame hands back no value to compare, so the input itself stands in and only the
            // status is really tested.
            read = c.value.value_or("");
            break;
        }
    } catch (const RequestError& error) {
        status = error.status();
    }
    EXPECT_EQ(status, c.status);
    // The value may be dereferenced here because the rows expecting 0 all have one; a new accepted
    // row without a value would break that.
    if (c.status == 0) {
        EXPECT_EQ(read, *c.value) << "an accepted value is read unchanged";
    }
}

// The row name becomes the end of the test name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, RequestParamsTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
