/*
 * Feeds hand-made HTTP replies to the ServerReplies readers and checks what they return or write
 * to the app state. The bodies vary in key case, leave keys out, carry wrong types or are not JSON
 * at all, and the readers are expected to fall back to defaults. Whether a reply succeeded is a
 * separate question, asked through succeeded, so the reader tests wrap their bodies as completed
 * replies with status 200. Tests that need an app state use the online fixture; the others call
 * the readers alone.
 */
#include "game/online/ServerReplies.h"

#include "game/app/AppState.h"
#include "tests/game/online/OnlineFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using engine::HttpResponse;
using game::ServerReplies;

HttpResponse ok(std::string body) {
    // In order: transfer completed, status code, body, error text.
    return HttpResponse{true, 200, std::move(body), ""};
}

TEST(ServerRepliesTest, OnlyACompletedTransferWithStatus200Succeeds) {
    struct Row {
        HttpResponse response;
        bool succeeded;
    };
    // Both conditions are needed: a completed 201 fails, and so does a 200 that was cut short.
    const Row rows[] = {
        {ok("{}"), true},
        {{true, 201, "{}", ""}, false},
        {{false, 200, "{}", "cut short"}, false},
        {{false, 404, "{\"notify\":1}", ""}, false},
        {{false, 500, "{\"notify\":1}", ""}, false},
        {{false, 302, "", ""}, false},
        {{false, 0, "", "Couldn't connect to server"}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ServerReplies::succeeded(row.response), row.succeeded) << row.response.statusCode;
}

TEST(ServerRepliesTest, NotifyIsReadInAnyCaseAndDefaultsToZero) {
    struct Row {
        const char* body;
        int notify;
    };
    // Only a number in a top-level object counts: 1.9 is cut to 1 and -1 passes through, while the
    // text "1", true and a bare 1 all read as 0.
    const Row rows[] = {
        {"{\"notify\":1}", 1},
        {"{\"NOTIFY\":1}", 1},
        {"{\"Notify\":2}", 2},
        {"{\"notify\":1.9}", 1},
        {"{}", 0},
        {"{\"notify\":\"1\"}", 0},
        {"{\"notify\":true}", 0},
        {"[1]", 0},
        {"notify=1", 0},
        {"", 0},
        {"1", 0},
        {"{\"notify\":-1}", -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ServerReplies::readNotify(ok(row.body)), row.notify) << row.body;
}

class ServerRepliesStateTest : public onlinetest::OnlineTest {};

// The rows below fill this by position, and its last four members are all int, so a changed order
// would still compile and compare the wrong values.
struct Opponent {
    std::string id;
    std::string name;
    int hero;
    int level;
    int score;
    int tollgate;
};

Opponent duelOpponent(const game::AppState& s) {
    // Must follow the member order of Opponent, with the hero before the level.
    return {s.strEnemyDeviceID, s.strEnemyName, s.iEnemyHeroId,
            s.iEnemyLevel,      s.iEnemyScore,  s.iEnemyTollgate};
}

TEST_F(ServerRepliesStateTest, DuelOpponentTakesTheDefaultsAndKeepsTheCourseInRange) {
    const std::string defaultId = ServerReplies::kDefaultDuelId;
    struct Row {
        const char* body;
        Opponent expected;
    };
    // Courses 1 to 10 are kept and anything outside becomes 1: 10 stays, while 11, 12, 0 and -3 do
    // not. 7.8 is cut to 7. The score has no such range, so -4 is stored as it is.
    const Row rows[] = {
        {"{}", {defaultId, "test", 1, 1, 1, 1}},
        {"[]", {defaultId, "test", 1, 1, 1, 1}},
        {"not json", {defaultId, "test", 1, 1, 1, 1}},
        {"{\"id\":\"d-2\",\"name\":\"敵\",\"hero\":4,\"level\":9,\"score\":33,\"tollgate\":10}",
         {"d-2", "敵", 4, 9, 33, 10}},
        {"{\"ID\":\"d-3\",\"Name\":\"Bo\",\"HERO\":2,\"Level\":3,\"SCORE\":-4,\"TollGate\":12}",
         {"d-3", "Bo", 2, 3, -4, 1}},
        {"{\"tollgate\":11}", {defaultId, "test", 1, 1, 1, 1}},
        {"{\"tollgate\":0}", {defaultId, "test", 1, 1, 1, 1}},
        {"{\"tollgate\":-3}", {defaultId, "test", 1, 1, 1, 1}},
        {"{\"tollgate\":1}", {defaultId, "test", 1, 1, 1, 1}},
        {"{\"tollgate\":7.8}", {defaultId, "test", 1, 1, 1, 7}},
        // Wrong types read as absent.
        {"{\"id\":5,\"name\":null,\"hero\":\"3\",\"score\":[1],\"tollgate\":{}}",
         {defaultId, "test", 1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        // All rows write to the same state, so a default has to overwrite what the row before
        // left: after "Bo", the body with only a course must bring back "test".
        ServerReplies::readDuelOpponent(ok(row.body), *state);
        const Opponent got = duelOpponent(*state);
        EXPECT_EQ(got.id, row.expected.id) << row.body;
        EXPECT_EQ(got.name, row.expected.name) << row.body;
        EXPECT_EQ(got.hero, row.expected.hero) << row.body;
        EXPECT_EQ(got.level, row.expected.level) << row.body;
        EXPECT_EQ(got.score, row.expected.score) << row.body;
        EXPECT_EQ(got.tollgate, row.expected.tollgate) << row.body;
    }
}

TEST_F(ServerRepliesStateTest, RaceReplyStoresTheOpponentOnlyWhenMatched) {
    state->strEnemyName = "before";
    // The default is 1, so starting from 0 shows whether a reply without a match wrote its
    // defaults.
    state->iEnemyIsNPC = 0;
    for (const char* waiting :
         {"{\"online\":0,\"name\":\"Al\",\"score\":5}", "{}", "{\"online\":\"1\"}", "x"}) {
        EXPECT_FALSE(ServerReplies::readRaceReply(ok(waiting), *state)) << waiting;
        EXPECT_EQ(state->strEnemyName, "before") << waiting;
        EXPECT_EQ(state->iEnemyIsNPC, 0) << waiting;
    }

    // A match with no other key: the stored opponent is made of defaults alone, and counts as a
    // computer one.
    EXPECT_TRUE(ServerReplies::readRaceReply(ok("{\"online\":1}"), *state));
    EXPECT_EQ(state->strEnemyDeviceID, ServerReplies::kDefaultRaceId);
    EXPECT_EQ(state->strEnemyName, "888");
    EXPECT_EQ(state->iEnemyRegion, 1);
    EXPECT_EQ(state->iEnemyHeroId, 8);
    EXPECT_EQ(state->iEnemyLevel, 8);
    EXPECT_EQ(state->iEnemyScore, 8);
    EXPECT_EQ(state->iEnemyIsNPC, 1);

    // An online value of 2 is a match as well. The reply's isnpc of 0 has to replace the 1 stored
    // just before, and a score of -1 is kept.
    EXPECT_TRUE(ServerReplies::readRaceReply(
        ok("{\"ONLINE\":2,\"Id\":\"r-1\",\"NAME\":\"Cy\",\"Region\":2,\"HeroID\":6,\"level\":3,\"score\":-1,"
           "\"isnpc\":0}"),
        *state));
    EXPECT_EQ(state->strEnemyDeviceID, "r-1");
    EXPECT_EQ(state->strEnemyName, "Cy");
    EXPECT_EQ(state->iEnemyRegion, 2);
    EXPECT_EQ(state->iEnemyHeroId, 6);
    EXPECT_EQ(state->iEnemyLevel, 3);
    EXPECT_EQ(state->iEnemyScore, -1);
    EXPECT_EQ(state->iEnemyIsNPC, 0);
}

TEST_F(ServerRepliesStateTest, RaceOpponentIsStoredWhateverOnlineSays) {
    // With online at 0, readRaceReply would leave the state alone; this reader stores the name and
    // fills the missing id with the default.
    ServerReplies::readRaceOpponent(ok("{\"online\":0,\"name\":\"Late\"}"), *state);
    EXPECT_EQ(state->strEnemyName, "Late");
    EXPECT_EQ(state->strEnemyDeviceID, ServerReplies::kDefaultRaceId);
}

TEST(ServerRepliesTest, RaceProgressAndVerdictTakeTheirDefaults) {
    struct Row {
        const char* body;
        int vsScore;
        bool vsDone;
        int verdict; // with 2 as the fallback
    };
    // Any case of the keys is accepted. A vsDone of 2 counts as done, but an isWin other than 0 or
    // 1, such as 3 or -1, gives the fallback, as does a missing one or one sent as text.
    const Row rows[] = {
        {"{\"vsScore\":7,\"vsDone\":1,\"isWin\":1}", 7, true, 1},
        {"{\"VSSCORE\":3,\"vsdone\":0,\"isWin\":0}", 3, false, 0},
        {"{\"vsScore\":4,\"vsDone\":2}", 4, true, 2},
        {"{\"isWin\":3}", 0, false, 2},
        {"{\"isWin\":-1}", 0, false, 2},
        {"{\"vsScore\":\"5\",\"isWin\":\"1\"}", 0, false, 2},
        {"", 0, false, 2},
    };
    for (const Row& row : rows) {
        // Progress takes no fallback: a missing or mistyped score is 0, and a missing vsDone is
        // false.
        const auto progress = ServerReplies::readRaceProgress(ok(row.body));
        EXPECT_EQ(progress.vsScore, row.vsScore) << row.body;
        EXPECT_EQ(progress.vsDone, row.vsDone) << row.body;
        // Both readers get the same body, which shows that neither minds the other's keys. The
        // fallback is 2 because a real verdict is 0 or 1, so the two cannot be confused.
        EXPECT_EQ(ServerReplies::readRaceVerdict(ok(row.body), 2), row.verdict) << row.body;
    }
}

TEST(ServerRepliesTest, FilteredNameComesFromDataAndIsEmptyWhenAbsent) {
    struct Row {
        const char* body;
        const char* name;
    };
    // The name must be text inside the data object: one at the top level is ignored, and so is the
    // number 7. A retcode of 1 does not keep the name from being read.
    const Row rows[] = {
        {"{\"retcode\":0,\"data\":{\"name\":\"Sky**\"}}", "Sky**"},
        {"{\"RETCODE\":1,\"DATA\":{\"NAME\":\"天空\"}}", "天空"},
        {"{\"data\":{}}", ""},
        {"{\"data\":\"Sky\"}", ""},
        {"{\"data\":{\"name\":7}}", ""},
        {"{\"name\":\"Sky\"}", ""},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ServerReplies::readFilteredName(ok(row.body)), row.name) << row.body;
}

} // namespace
