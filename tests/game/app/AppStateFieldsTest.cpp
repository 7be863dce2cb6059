/*
 * Checks the access to AppState by field name: set() parses a text into one field and reports
 * whether it took it, and toJson() shows the outcome. Most tests make a state, change it and read
 * the dump back through a JSON parser. The remaining ones cover the reset and the pointer to the
 * live state, which follows construction and destruction.
 */
#include "game/app/AppStateFields.h"

#include "game/app/AppState.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using game::AppState;
using game::AppStateFields;

TEST(AppStateFieldsTest, StateStartsAtTheInitialValues) {
    AppState state;
    auto json = nlohmann::json::parse(AppStateFields::toJson(state));
    // Every settable field, and the length of the course-row queue.
    EXPECT_EQ(json.size(), AppStateFields::names().size() + 1);
    // The course-row queue appears as its length, a number, whereas the task texts below appear as
    // an array.
    EXPECT_EQ(json["arrWallInfos"], 0);
    EXPECT_EQ(json["bInMain"], true);
    EXPECT_EQ(json["iThemeIndex"], 1);
    EXPECT_EQ(json["iEnemyLevel"], 1);
    EXPECT_EQ(json["iEnemyHeroId"], 1);
    EXPECT_EQ(json["iEnemyTollgate"], 1);
    EXPECT_EQ(json["iEnemyRegion"], 1);
    EXPECT_EQ(json["bInPVP"], false);
    EXPECT_EQ(json["strEnemyName"], "");
    EXPECT_EQ(json["arrTaskText"], nlohmann::json::array());
}

struct SetCase {
    const char* field;
    const char* value;
    bool accepted;
    // Null when the field does not exist, as there is nothing to look up then.
    const char* shownAs; // JSON of the field afterwards
};

TEST(AppStateFieldsTest, SetParsesEachTypeStrictly) {
    // A refused text leaves the field at its initial value. A flag takes "0" and "1" but not
    // "true". A number must use up the whole text, so "12x" gives 0 and not 12, and 99999999999 is
    // refused because it does not fit an int.
    const SetCase cases[] = {
        {"bInPVP", "1", true, "true"},
        {"bInPVP", "0", true, "false"},
        {"bInPVP", "true", false, "false"},
        {"iEnemyScore", "120", true, "120"},
        {"iEnemyScore", "-3", true, "-3"},
        {"iEnemyScore", "12x", false, "0"},
        {"iEnemyScore", "", false, "0"},
        {"iEnemyScore", "99999999999", false, "0"},
        {"strEnemyName", "Ärger 雀", true, "\"Ärger 雀\""},
        {"strEnemyInfos", "a/b/c", true, "\"a/b/c\""},
        {"bShowAd", "1", true, "true"},
        {"iWorldRaceType", "2", true, "2"},
        {"arrTaskText", "x", false, "[]"},
        {"noSuchField", "1", false, nullptr},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        AppState state;
        EXPECT_EQ(AppStateFields::set(state, c.field, c.value), c.accepted);
        if (!c.shownAs) continue;
        auto json = nlohmann::json::parse(AppStateFields::toJson(state));
        // Both sides are parsed, so the comparison is about values and not about how the dump
        // escapes or spaces them.
        EXPECT_EQ(json[c.field], nlohmann::json::parse(c.shownAs));
    }
}

TEST(AppStateFieldsTest, ResetRestoresInitialValuesButKeepsTaskProgress) {
    AppState state;
    AppStateFields::set(state, "bInMain", "0");
    AppStateFields::set(state, "iTaskIndex", "7");
    AppStateFields::set(state, "bGoRevengeMain", "1");
    // Added directly, because set() refuses this field.
    state.arrTaskText.emplace_back("old task");
    state.resetToInitialValues();
    EXPECT_TRUE(state.bInMain);
    EXPECT_FALSE(state.bGoRevengeMain);
    EXPECT_TRUE(state.arrTaskText.empty());
    EXPECT_EQ(state.iTaskIndex, 7);
}

TEST(AppStateFieldsTest, TextThatIsNotUtf8DoesNotBreakTheDump) {
    AppState state;
    // The byte 0xFF cannot occur in UTF-8. The dump replaces it with U+FFFD, whose encoding is the
    // three bytes EF BF BD, and stays parseable.
    state.strEnemyName = "bad\xff";
    auto json = nlohmann::json::parse(AppStateFields::toJson(state));
    EXPECT_EQ(json["strEnemyName"], "bad\xEF\xBF\xBD");
}

TEST(AppStateFieldsTest, CurrentIsTheLiveState) {
    // Needs every earlier state of the process to be gone already, since current() points at
    // whichever is alive.
    EXPECT_EQ(AppState::current(), nullptr);
    {
        AppState state;
        EXPECT_EQ(AppState::current(), &state);
    }
    EXPECT_EQ(AppState::current(), nullptr);
}

} // namespace
