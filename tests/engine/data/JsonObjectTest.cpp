/*
 * Runs tables of JSON bodies through JsonObject and compares what its lookups return. Keys match
 * regardless of case, and a missing key or a value of the wrong type yields the caller's default.
 * Numbers lose their fraction and are clamped to the range of int. A body that is not a JSON
 * object becomes an empty object, and parse logs one line that holds the label it was given.
 */
#include "engine/data/JsonObject.h"

#include "engine/base/Log.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::JsonObject;

TEST(JsonObjectTest, IntegerLookups) {
    struct Row {
        const char* body;
        int expected; // default is -1
    };
    // No row holds a real -1, so a default cannot be mistaken for a converted value. The fraction
    // is cut toward zero: 12.9 gives 12 and -12.9 gives -12, not -13.
    const Row rows[] = {
        {R"({"score": 12})", 12},
        {R"({"SCORE": 12})", 12},
        {R"({"Score": 12.9})", 12},
        {R"({"score": -12.9})", -12},
        {R"({"score": 0.5})", 0},
        {R"({"score": 1e20})", INT_MAX},
        {R"({"score": -1e20})", INT_MIN},
        {R"({"score": 3000000000})", INT_MAX},
        {R"({"score": -3000000000})", INT_MIN},
        {R"({"score": 18446744073709551615})", INT_MAX},
        {R"({"score": 1e400})", -1}, // beyond a double: the body is malformed
        {R"({"score": "5"})", -1},
        {R"({"score": true})", -1},
        {R"({"score": null})", -1},
        {R"({"score": [5]})", -1},
        {R"({"scores": 5})", -1},
        {R"({"score": 7, "Score": 8})", 7}, // the exact spelling wins
        {R"({"SCORE": 8, "Score": 9})", 8}, // otherwise the first in key order
    };
    for (const Row& row : rows)
        EXPECT_EQ(JsonObject::parse(row.body).getInt("score", -1), row.expected) << row.body;
}

TEST(JsonObjectTest, TextLookups) {
    struct Row {
        const char* body;
        const char* expected; // default is "dflt"
    };
    // An empty string is a value and does not bring in the default. The two escaped characters
    // come back as six UTF-8 bytes.
    const Row rows[] = {
        {R"({"name": "Ann"})", "Ann"}, {R"({"NaMe": "Ann"})", "Ann"},
        {R"({"name": ""})", ""},       {R"({"name": "\u65e5\u672c"})", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {R"({"name": 5})", "dflt"},    {R"({"name": {"a": 1}})", "dflt"},
        {R"({"na me": "x"})", "dflt"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(JsonObject::parse(row.body).getString("name", "dflt"), row.expected) << row.body;
    }
}

TEST(JsonObjectTest, NestedObjects) {
    auto reply = JsonObject::parse(R"({"retcode": 0, "DATA": {"Name": "clean"}})");
    EXPECT_EQ(reply.getObject("data").getString("name", ""), "clean");
    // Text in place of an object, or no such key, gives an empty object, so lookups can be chained
    // without a check.
    EXPECT_EQ(JsonObject::parse(R"({"data": "x"})").getObject("data").size(), 0u);
    EXPECT_EQ(JsonObject::parse(R"({})").getObject("data").getString("name", "none"), "none");
}

TEST(JsonObjectTest, BodiesThatAreNotObjectsHaveNoKeys) {
    const std::string bodies[] = {"",        "   ",        "[1, 2]",     "\"text\"",
                                  "5",       "null",       "{\"a\":",    "{\"a\" 1}",
                                  "{'a':1}", "{\"a\":1}x", "\xFF\xFE{}", "{\"a\":\"\xFF\"}"};
    for (const std::string& body : bodies) {
        std::vector<std::string> lines;
        auto previous = engine::Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
        JsonObject object = JsonObject::parse(body, "reply");
        // The sink goes back before the checks, because a failing ASSERT leaves the test at once
        // and lines dies with the loop body.
        engine::Log::setSink(previous);
        EXPECT_EQ(object.size(), 0u) << body;
        EXPECT_EQ(object.getInt("a", 42), 42) << body;
        ASSERT_EQ(lines.size(), 1u) << body;
        EXPECT_NE(lines[0].find("reply"), std::string::npos);
    }
}

} // namespace
