/*
 * Sends the game's HTTP requests to a running server and checks status, answer and what the store
 * holds afterwards. Every test runs once for each store kind, with a TestServer of its own started
 * in SetUp(). Within a test the order of requests matters, since pairings, records and badges left
 * by one request decide the answer to the next. Tests of refused input therefore end by asking the
 * store directly whether anything was kept. The request constants are valid as they stand;
 * limitCases() takes them apart and spoils one parameter at a time.
 */
#include "GameEndpoints.h"

#include "PostgresCluster.h"
#include "TestServer.h"
#include "TestStores.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kNews =
    "/quillnest/setusernews.php?id=al&game=g&name=Al&level=5&hero=3&tollgate=2&score=17&isWin=1";
const std::string kDefend =
    "/quillnest/defend.php?id=al&enemyId=bo&game=g&level=5&name=Al&hero=3&tollgate=2&score=20";
// With nobody waiting in region 1 this answers online 0 and leaves al to be paired with the next
// player who polls there.
const std::string kRacePollA =
    "/quillnest/worldrace/getpkinfo.php?game=g&id=al&region=1&from=1&name=Al&heroId=3&isOnline=0&lv=5";
// al beats bo by 12 to 8 in this report.
const std::string kRaceResult =
    "/quillnest/worldrace/setpkinfo.php?game=g&id=al&vsId=bo&region=1&level=5&name=Al"
    "&vsName=Bo&score=12&vsScore=8&heroId=3&vsHeroId=4&isWin=1";

// Percent-encodes every byte that isn't a letter or digit, so a quote becomes %27 and B stays B.
// The unsigned loop variable matters: a negative char would be undefined for isalnum() and would
// print as more than two hex digits.
std::string encoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // Room for the percent sign, two digits and the closing NUL.
        char piece[4];
        std::snprintf(piece, sizeof(piece), "%%%02X", c);
        out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(piece);
    }
    return out;
}

class GameEndpointsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        folder_ = TestStores::freshFolder("skylarken-endpoints");
        url_ = TestStores::url(GetParam(), folder_);
        // An empty URL means this store can't be had here. The skip leaves server_ null, which
        // TearDown(), still run by GoogleTest, copes with.
        if (url_.empty()) {
            GTEST_SKIP() << PostgresCluster::reason();
        }
        server_ = std::make_unique<TestServer>(url_);
    }
    void TearDown() override {
        // The server goes before its folder, so the store isn't deleted while it is in use.
        server_.reset();
        fs::remove_all(folder_);
    }

    // Sorted, so that answers compare as whole lists: a missing key fails and so does an extra
    // one. Expected lists must be written in byte order, capitals before small letters, as in id,
    // isNPC, level.
    static std::vector<std::string> keys(const nlohmann::json& object) {
        std::vector<std::string> out;
        for (const auto& item : object.items()) {
            out.push_back(item.key());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path folder_;
    std::string url_;
    std::unique_ptr<TestServer> server_;
};

TEST_P(GameEndpointsTest, EveryEndpointAnswersWithAllItsKeys) {
    struct Row {
        std::string request;
        std::vector<std::string> keys;
    };
    // The rows share one server and run from top to bottom: the revenge report names record 1,
    // which exists only because the defend row before it made it.
    const Row rows[] = {
        {"/quillnest/notify.php?id=al&game=g", {"notify"}},
        {"/quillnest/worldrace/notify.php?game=g&id=al", {"notify"}},
        {"/quillnest/getpkinfo.php?game=g&id=al&level=5",
         {"hero", "id", "level", "name", "score", "tollgate"}},
        {kRacePollA, {"heroId", "id", "isNPC", "level", "name", "online", "region", "score"}},
        {kRaceResult, {"isWin", "ok", "vsScore"}},
        {kNews, {"ok"}},
        {kDefend, {"incrementId", "ok"}},
        {"/quillnest/enemy.php?id=bo&game=g&level=5&name=Al&isWin=1&enemyId=al&incrementId=1", {"ok"}},
        {"/service/filtername.php?name=Al", {"data", "retcode"}},
    };
    for (const auto& row : rows) {
        // The parameters travel in the query string either way, so both methods must give the same
        // answer.
        for (bool post : {true, false}) {
            auto reply = post ? server_->post(row.request) : server_->get(row.request);
            EXPECT_EQ(reply.status, 200) << row.request << " " << reply.text;
            EXPECT_EQ(keys(reply.body), row.keys) << row.request;
        }
    }
}

// The live race's exchange, for two players the server paired: each reads the other's latest score, the
// last report ("done" 1) makes it final, and the result's verdict is the server's.
TEST_P(GameEndpointsTest, RaceProgressIsOnlyForPairingsTheServerMade) {
    const std::string progress = "/quillnest/worldrace/progress.php?game=g&";
    struct Row {
        std::string query;
        int status;
    };
    // The first row has valid parameters and fails only for want of a pairing, hence 404. The
    // others fail on a parameter, hence 400: a score below 0 or above 1000000, a missing or empty
    // opponent, a done other than 0 or 1.
    const Row refused[] = {
        {"id=al&vsId=bo&score=3", 404}, // not paired yet
        {"id=al&vsId=bo&score=-1", 400}, {"id=al&vsId=bo&score=1000001", 400},  {"id=al&score=3", 400},
        {"id=al&vsId=&score=3", 400},    {"id=al&vsId=bo&score=3&done=2", 400},
    };
    for (const auto& row : refused) {
        auto reply = server_->post(progress + row.query);
        EXPECT_EQ(reply.status, row.status) << row.query << " " << reply.text;
    }
    // al polls first and finds nobody; bo's poll in the same region then makes the pair. The
    // default of -1 keeps an answer without the key from passing as 0.
    ASSERT_EQ(server_->post(kRacePollA).body.value("online", -1), 0);
    ASSERT_EQ(server_
                  ->post("/quillnest/worldrace/getpkinfo.php?game=g&id=bo&region=1&from=1&name=Bo&heroId=4"
                         "&isOnline=0&lv=5")
                  .body.value("online", -1),
              1);
    EXPECT_EQ(server_->post(progress + "id=al&vsId=cy&score=3").status, 404) << "al was paired with bo";
    auto first = server_->post(progress + "id=al&vsId=bo&score=3");
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(keys(first.body), (std::vector<std::string>{"vsDone", "vsScore"}));
    // bo has reported nothing so far, which reads as score 0 and not done.
    EXPECT_EQ(first.body["vsScore"], 0);
    EXPECT_EQ(first.body["vsDone"], 0);
    auto forBo = server_->post(progress + "id=bo&vsId=al&score=8&done=1");
    // bo sees al's 3 from the report before; bo's own 8 is final from here on, and al reads it as
    // such in the next exchange.
    EXPECT_EQ(forBo.body["vsScore"], 3);
    EXPECT_EQ(forBo.body["vsDone"], 0);
    auto last = server_->post(progress + "id=al&vsId=bo&score=12&done=1");
    EXPECT_EQ(last.body["vsScore"], 8);
    EXPECT_EQ(last.body["vsDone"], 1);
    // al claims a loss; the server finds a win of 12 over 8.
    auto result =
        server_->post("/quillnest/worldrace/setpkinfo.php?game=g&id=al&vsId=bo&region=1&level=5&name=Al"
                      "&vsName=Bo&score=12&vsScore=8&heroId=3&vsHeroId=4&isWin=0");
    EXPECT_EQ(result.body["isWin"], 1) << result.text;
    EXPECT_EQ(result.body["vsScore"], 8);
    EXPECT_EQ(server_->post(progress + "id=al&vsId=bo&score=12").status, 404) << "al's race is reported";
    // The result closes only al's side. bo can still ask, and gets al's final 12 in place of the
    // earlier 3.
    EXPECT_EQ(server_->post(progress + "id=bo&vsId=al&score=8").body["vsScore"], 12);
}

// Against the NPC the server handed out the game makes the same exchange (its answer tells the game that the
// server has the live race); the NPC reports nothing, and a real 0 after the final report is a result.
TEST_P(GameEndpointsTest, RaceProgressIsAnsweredForTheNpcTheServerHandedOut) {
    const std::string progress = "/quillnest/worldrace/progress.php?game=g&id=cy&vsId=";
    // The server chooses the NPC's id, so the test has to take it from the answer and use it as
    // the opponent from here on.
    const std::string npc =
        server_
            ->post("/quillnest/worldrace/getpkinfo.php?game=g&id=cy&region=2&from=0&name=Cy"
                   "&heroId=4&isOnline=1&lv=9")
            .body["id"];
    ASSERT_TRUE(npc.starts_with("npc-")) << npc;
    EXPECT_EQ(server_->post(progress + "npc-none&score=0").status, 404) << "not the NPC cy was given";
    auto first = server_->post(progress + npc + "&score=0");
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(first.body["vsScore"], 0);
    EXPECT_EQ(first.body["vsDone"], 0);
    // Makes cy's 0 final, so the server must keep it apart from a score that was never reported.
    EXPECT_EQ(server_->post(progress + npc + "&score=0&done=1").status, 200);
    // The exchange showed 0 for the NPC because it never reports. The 14 in this request is thus
    // the only figure for it, and 0 against 14 is a loss.
    auto result =
        server_->post("/quillnest/worldrace/setpkinfo.php?game=g&id=cy&vsId=" + npc +
                      "&region=2&level=9&name=Cy&vsName=Npc&score=0&vsScore=14&heroId=4&vsHeroId=1&isWin=0");
    EXPECT_EQ(result.body["isWin"], 0) << result.text;
    EXPECT_EQ(result.body["vsScore"], 14) << "the NPC's figure stands";
    EXPECT_EQ(server_->post(progress + npc + "&score=0").status, 404) << "cy's race is reported";
}

TEST_P(GameEndpointsTest, BadInputIsRefusedAndNothingIsStored) {
    struct Row {
        std::string request;
        int status;
    };
    // One byte past the longest id, which is 64.
    const std::string longId(65, 'x');
    // Nearly all rows break one rule each: an id missing, empty or too long, a number out of range
    // or with trailing text, a name that isn't UTF-8, a player defending against himself. The 404
    // rows have an unknown path, or a valid revenge report for a record that nobody made.
    const Row rows[] = {
        {"/quillnest/notify.php?game=g", 400},
        {"/quillnest/notify.php?id=&game=g", 400},
        {"/quillnest/notify.php?id=" + longId + "&game=g", 400},
        {"/quillnest/notify.php?id=al", 400},
        {"/quillnest/getpkinfo.php?game=g&id=al&level=1000", 400},
        {"/quillnest/getpkinfo.php?game=g&id=al&level=-1", 400},
        {"/quillnest/getpkinfo.php?game=g&id=al&level=5x", 400},
        {"/quillnest/getpkinfo.php?game=g&id=al&level=", 400},
        {"/quillnest/setusernews.php?id=al&game=g&name=%FF&level=5&hero=3&tollgate=2&score=17&isWin=1", 400},
        {"/quillnest/setusernews.php?id=al&game=g&name=Al&level=5&hero=29&tollgate=2&score=17&isWin=1", 400},
        {"/quillnest/setusernews.php?id=al&game=g&name=Al&level=5&hero=3&tollgate=11&score=17&isWin=1", 400},
        {"/quillnest/setusernews.php?id=al&game=g&name=Al&level=5&hero=3&tollgate=0&score=17&isWin=1", 400},
        {"/quillnest/setusernews.php?id=al&game=g&name=Al&level=5&hero=3&tollgate=2&score=1000001&isWin=1",
         400},
        {"/quillnest/setusernews.php?id=al&game=g&name=Al&level=5&hero=3&tollgate=2&score=17&isWin=3", 400},
        {"/quillnest/setusernews.php?id=al&game=g&name=Al&level=5&hero=3&tollgate=2&score=17", 400},
        {"/quillnest/defend.php?id=al&enemyId=al&game=g&level=5&name=Al&hero=3&tollgate=2&score=20", 400},
        {"/quillnest/defend.php?id=al&enemyId=bo&game=g&level=5&name=" + std::string(65, 'n') +
             "&hero=3&tollgate=2&score=20",
         400},
        {"/quillnest/worldrace/getpkinfo.php?game=g&id=al&region=3&from=1&name=Al&heroId=3&isOnline=0&lv=5",
         400},
        {"/quillnest/worldrace/getpkinfo.php?game=g&id=al&region=1&from=2&name=Al&heroId=3&isOnline=0&lv=5",
         400},
        {"/quillnest/worldrace/setpkinfo.php?game=g&id=al&vsId=bo&region=1&level=5&name=Al&vsName=Bo&score=12"
         "&vsScore=8&heroId=3&vsHeroId=0&isWin=1",
         400},
        {"/quillnest/enemy.php?id=bo&game=g&level=5&name=Al&isWin=1&enemyId=al&incrementId=0", 400},
        {"/quillnest/enemy.php?id=bo&game=g&level=5&name=Al&isWin=1&enemyId=al&incrementId=1", 404},
        {"/service/filtername.php", 400},
        {"/quillnest/unknown.php?id=al&game=g", 404},
        {"/", 404},
    };
    for (const auto& row : rows) {
        auto reply = server_->post(row.request);
        EXPECT_EQ(reply.status, row.status) << row.request;
        EXPECT_TRUE(reply.body.is_object() && reply.body.contains("error"))
            << row.request << " " << reply.text;
    }
    // Each question would show a trace of a refused request: a defence or race result would light
    // a badge of bo, a news record would make al a candidate near level 5, and a stored poll would
    // be waiting for the other player.
    auto& store = server_->store();
    EXPECT_FALSE(store.messageBadge("bo"));
    EXPECT_FALSE(store.raceBadge("bo"));
    EXPECT_TRUE(store.duelCandidates("someone", 5, 10).empty());
    EXPECT_FALSE(store.racePoll({"other", "O", 1, 3, 5, true, false}));
}

// One parameter of one endpoint set to one value, the others valid; accepted means the parameters
// passed (a revenge report for a record that does not exist then answers 404).
struct LimitCase {
    std::string path;
    std::string key;
    std::string value;
    bool accepted;
};

// GoogleTest finds this through the type's namespace, so it must stay beside LimitCase. Values
// over 8 bytes print as a length: 1000001 appears in full, a 64-byte id as "64 bytes".
void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.path << " with " << c.key << "="
         << (c.value.size() > 8 ? std::to_string(c.value.size()) + " bytes" : c.value)
         << (c.accepted ? " accepted" : " refused");
}

// The documented bounds (server/README.md), each tried on both of its edges and one step past each, in
// every request that carries the parameter.
std::vector<LimitCase> limitCases(const std::string& revengeRecord) {
    // Each request must be accepted unchanged, otherwise a refusal wouldn't prove anything about
    // the one parameter that was altered.
    const std::string valid[] = {
        "/quillnest/notify.php?id=al&game=g",
        "/quillnest/worldrace/notify.php?game=g&id=al",
        "/quillnest/getpkinfo.php?game=g&id=al&level=5",
        kRacePollA,
        kRaceResult,
        kNews,
        kDefend,
        "/quillnest/enemy.php?id=bo&game=g&level=5&name=Al&isWin=1&enemyId=al&incrementId=" + revengeRecord,
        "/service/filtername.php?name=Al",
    };
    struct Range {
        // 64 bits wide, because one step past the highest incrementId, 2147483648, no longer fits
        // in 32.
        std::int64_t low, high;
    };
    const std::map<std::string, Range> ranges = {
        {"level", {0, 999}},
        {"lv", {0, 999}},
        {"score", {0, 1000000}},
        {"vsScore", {0, 1000000}},
        {"hero", {1, 28}},
        {"heroId", {1, 28}},
        {"vsHeroId", {1, 28}},
        {"tollgate", {1, 10}},
        {"region", {1, 2}},
        {"isWin", {0, 2}},
        {"from", {0, 1}},
        {"isOnline", {0, 1}},
        {"incrementId", {1, 2147483647}},
    };
    // Ids and texts share the limit of 64 bytes but differ at the lower end: an id must not be
    // empty, a text may be.
    const std::set<std::string> ids = {"id", "vsId", "enemyId"};
    const std::set<std::string> texts = {"name", "vsName"};
    std::vector<LimitCase> cases;
    for (const std::string& request : valid) {
        const std::string path = request.substr(0, request.find('?'));
        std::vector<std::pair<std::string, std::string>> params;
        std::string query = request.substr(path.size() + 1);
        // Splits the query at each ampersand. For id=al&game=g the first pair ends at 5 and the
        // next starts at 6; there find() gives npos, which min() turns into the length 12, and the
        // step to 13 ends the loop.
        for (std::size_t at = 0; at <= query.size();) {
            const std::size_t end = std::min(query.find('&', at), query.size());
            const std::string pair = query.substr(at, end - at);
            params.emplace_back(pair.substr(0, pair.find('=')), pair.substr(pair.find('=') + 1));
            at = end + 1;
        }
        // Rebuilds the request with one value replaced. Only the first parameter meets a bare path
        // and gets the question mark. Values go in unencoded, so they must consist of characters
        // that need no escape.
        auto add = [&](const std::string& key, const std::string& value, bool accepted) {
            std::string out = path;
            for (const auto& [k, v] : params)
                out += (out == path ? "?" : "&") + k + "=" + (k == key ? value : v);
            cases.push_back({out, key, value, accepted});
        };
        // A key found in none of the three tables, such as game, is carried along but gets no
        // cases of its own.
        for (const auto& [key, value] : params) {
            if (auto range = ranges.find(key); range != ranges.end()) {
                // For level this yields 0 and 999 as accepted, -1 and 1000 as refused.
                add(key, std::to_string(range->second.low), true);
                add(key, std::to_string(range->second.high), true);
                add(key, std::to_string(range->second.low - 1), false);
                add(key, std::to_string(range->second.high + 1), false);
            } else if (ids.count(key)) {
                // Neither this value nor the long one equals al or bo, so a defence can't be
                // refused for naming the player himself.
                add(key, "a", true);
                add(key, std::string(64, 'a'), true);
                add(key, "", false);
                add(key, std::string(65, 'a'), false);
            } else if (texts.count(key)) {
                add(key, "", true);
                add(key, std::string(64, 'n'), true);
                add(key, std::string(65, 'n'), false);
            }
        }
    }
    return cases;
}

TEST_P(GameEndpointsTest, EveryParameterIsAcceptedOnItsLimitsAndRefusedOneStepPast) {
    // A real record lets the unchanged revenge report succeed. A failed defence would give 0 and
    // stop the test at the next line.
    const int record = server_->post(kDefend).body.value("incrementId", 0);
    ASSERT_GT(record, 0);
    const std::vector<LimitCase> cases = limitCases(std::to_string(record));
    ASSERT_FALSE(cases.empty());
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        auto reply = server_->post(c.path);
        if (c.accepted) {
            // An incrementId of 2147483647, for one, is within its limits but names no record, so
            // the lookup answers 404 after the parameter has passed.
            EXPECT_TRUE(reply.status == 200 ||
                        (c.path.starts_with("/quillnest/enemy.php") && reply.status == 404))
                << reply.status << " " << reply.text;
        } else {
            EXPECT_EQ(reply.status, 400) << reply.text;
        }
    }
}

// SQLite would store a NUL and PostgreSQL refuse it: both stores must see the same, so no store sees it.
TEST_P(GameEndpointsTest, NulInAnyTextParameterIsRefusedAndNothingIsStored) {
    // The host requests below need a genuine token, so that their 400 comes from the NUL and not
    // from a failed registration check.
    auto token = server_->post("/host/register?id=cy").body.value("token", "");
    // Decodes to three bytes with the NUL in the middle. Code that stopped at the NUL would see a
    // plain "a" and accept it.
    const std::string nul = "a%00b";
    // One text parameter per row carries the NUL, and the rest are valid. The revenge row names a
    // record that doesn't exist, so its 400 also shows that the parameters are checked before the
    // lookup.
    const std::string rows[] = {
        "/quillnest/notify.php?game=g&id=" + nul,
        "/quillnest/getpkinfo.php?game=g&level=5&id=" + nul,
        "/quillnest/worldrace/getpkinfo.php?game=g&id=al&region=1&from=1&heroId=3&isOnline=0&lv=5&name=" +
            nul,
        "/quillnest/worldrace/getpkinfo.php?game=g&region=1&from=1&heroId=3&isOnline=0&lv=5&name=Al&id=" +
            nul,
        "/quillnest/worldrace/setpkinfo.php?game=g&id=al&vsId=bo&region=1&level=5&name=Al&score=12&vsScore=8"
        "&heroId=3&vsHeroId=4&isWin=1&vsName=" +
            nul,
        "/quillnest/worldrace/"
        "setpkinfo.php?game=g&id=al&region=1&level=5&name=Al&vsName=Bo&score=12&vsScore=8"
        "&heroId=3&vsHeroId=4&isWin=1&vsId=" +
            nul,
        "/quillnest/setusernews.php?id=al&game=g&level=5&hero=3&tollgate=2&score=17&isWin=1&name=" + nul,
        "/quillnest/defend.php?id=al&game=g&level=5&name=Al&hero=3&tollgate=2&score=20&enemyId=" + nul,
        "/quillnest/defend.php?id=al&enemyId=bo&game=g&level=5&hero=3&tollgate=2&score=20&name=" + nul,
        "/quillnest/enemy.php?id=bo&game=g&level=5&isWin=1&enemyId=al&incrementId=1&name=" + nul,
        "/host/register?id=" + nul,
        "/host/ranking?id=cy&token=" + token + "&score=5&name=" + nul,
        "/host/pkranking?id=cy&token=" + token + "&level=5&name=" + nul,
        "/host/name?id=cy&token=" + token + "&name=" + nul,
    };
    for (const auto& request : rows) {
        auto reply = server_->post(request);
        EXPECT_EQ(reply.status, 400) << request << " " << reply.text;
    }
    auto& store = server_->store();
    EXPECT_FALSE(store.messageBadge("bo"));
    EXPECT_FALSE(store.raceBadge("bo"));
    EXPECT_TRUE(store.duelCandidates("someone", 5, 10).empty());
    EXPECT_FALSE(store.racePoll({"other", "O", 1, 3, 5, true, false}));
    // The host rows could also have left scores behind, so the ranking lists are checked too.
    auto lists = store.rankings();
    EXPECT_TRUE(lists.normal.empty() && lists.duel.empty() && lists.race[0].empty());
}

TEST_P(GameEndpointsTest, WrongGameIsRefusedWhenAnAppKeyIsSet) {
    // The first server is gone before the second opens the same store URL, so the two never share
    // the store.
    server_.reset();
    server_ = std::make_unique<TestServer>(url_, "sky-key");
    EXPECT_EQ(server_->post("/quillnest/notify.php?id=al&game=other").status, 403);
    EXPECT_EQ(
        server_
            ->post("/quillnest/defend.php?id=al&enemyId=bo&game=g&level=5&name=Al&hero=3&tollgate=2&score=20")
            .status,
        403);
    // The defence with the wrong game would have lit this badge.
    EXPECT_FALSE(server_->store().messageBadge("bo"));
    EXPECT_EQ(server_->post("/quillnest/notify.php?id=al&game=sky-key").status, 200);
}

TEST_P(GameEndpointsTest, BodyOverSixtyFourKibibytesIsRefused) {
    // A client of its own, because the helper's post() is given only the request line and this
    // test needs a body.
    httplib::Client client("127.0.0.1", server_->port());
    auto result =
        client.Post(kNews.c_str(), std::string(server::GameServer::kMaxBody + 1, 'x'), "text/plain");
    // False would mean that no response arrived at all, and the status below couldn't be read.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    // The same request stored would have made al, at level 5, a candidate for bo.
    EXPECT_TRUE(server_->store().duelCandidates("bo", 5, 10).empty());
    EXPECT_EQ(client.Post(kNews.c_str(), std::string(1000, 'x'), "text/plain")->status, 200);
    // Exactly the limit still passes, so the bound is inclusive. The body is plain filler: the
    // parameters come from the query string.
    const std::string longest(server::GameServer::kMaxBody, 'x');
    EXPECT_EQ(client.Post(kNews.c_str(), longest, "text/plain")->status, 200);
}

TEST_P(GameEndpointsTest, DuelLookupGivesAnotherPlayersRecordOrAnNpc) {
    // No player has a record yet, so bo is given an NPC, whose figures must lie in the ranges the
    // game can use.
    auto npc = server_->post("/quillnest/getpkinfo.php?game=g&id=bo&level=5").body;
    EXPECT_TRUE(npc["id"].get<std::string>().starts_with("npc-"));
    int tollgate = npc["tollgate"];
    EXPECT_GE(tollgate, 1);
    EXPECT_LE(tollgate, 10);
    EXPECT_GT(npc["score"].get<int>(), 0);
    EXPECT_GE(npc["hero"].get<int>(), 1);

    // Quote, semicolon and dashes would end the statement if the name were pasted into SQL. It
    // must come back byte for byte.
    const std::string name = "Bob'); DROP TABLE news;--";
    ASSERT_EQ(server_
                  ->post("/quillnest/setusernews.php?id=al&game=g&name=" + encoded(name) +
                         "&level=6&hero=9&tollgate=4&score=31&isWin=1")
                  .status,
              200);
    // al's record is at level 6 and bo asks for level 5, so a near level is enough for a match.
    auto record = server_->post("/quillnest/getpkinfo.php?game=g&id=bo&level=5").body;
    EXPECT_EQ(record["id"], "al");
    EXPECT_EQ(record["name"], name);
    EXPECT_EQ(record["hero"], 9);
    EXPECT_EQ(record["level"], 6);
    EXPECT_EQ(record["score"], 31);
    EXPECT_EQ(record["tollgate"], 4);
    // Never the player's own record.
    EXPECT_NE(server_->post("/quillnest/getpkinfo.php?game=g&id=al&level=6").body["id"], "al");
}

TEST_P(GameEndpointsTest, DefenceRevengeAndTheBadges) {
    auto defended = server_->post(kDefend).body;
    int incrementId = defended["incrementId"];
    // al's defence against bo is news for bo; the revenge below then lights al's badge in turn.
    EXPECT_EQ(server_->post("/quillnest/notify.php?id=bo&game=g").body["notify"], 1);
    const std::string report =
        "/quillnest/enemy.php?id=bo&game=g&level=5&name=Al&isWin=1&enemyId=al&incrementId=" +
        std::to_string(incrementId);
    EXPECT_EQ(server_->post(report).status, 200);
    EXPECT_EQ(server_->post(report).status, 200); // the client's resend
    EXPECT_EQ(server_->post("/quillnest/notify.php?id=al&game=g").body["notify"], 1);
    // bo still has the one message from the defence, and the report sent twice hasn't added
    // another.
    ASSERT_EQ(server_->store().openMessages("bo").size(), 1u);
    // Called for its effect: opening the messages is what puts al's badge out.
    server_->store().openMessages("al");
    EXPECT_EQ(server_->post("/quillnest/notify.php?id=al&game=g").body["notify"], 0);
}

TEST_P(GameEndpointsTest, WorldRacePairsPlayersAndEndsWithAnNpc) {
    EXPECT_EQ(server_->post(kRacePollA).body["online"], 0);
    auto forBo = server_
                     ->post("/quillnest/worldrace/getpkinfo.php?game=g&id=bo&region=1&from=1&name=Bo&heroId=4"
                            "&isOnline=0&lv=9")
                     .body;
    // Everything bo is told about the opponent comes from al's own poll, except the score.
    EXPECT_EQ(forBo["online"], 1);
    EXPECT_EQ(forBo["isNPC"], 0);
    EXPECT_EQ(forBo["id"], "al");
    EXPECT_EQ(forBo["name"], "Al");
    EXPECT_EQ(forBo["heroId"], 3);
    EXPECT_EQ(forBo["level"], 5);
    EXPECT_EQ(forBo["region"], 1);
    EXPECT_GT(forBo["score"].get<int>(), 0); // an NPC-like score: al has not raced yet

    // cy polls with isOnline=1 and nobody waiting, and is given an NPC at once, where al's first
    // poll with isOnline=0 was answered online 0.
    auto alone = server_
                     ->post("/quillnest/worldrace/getpkinfo.php?game=g&id=cy&region=2&from=0&name=Cy&heroId=4"
                            "&isOnline=1&lv=9")
                     .body;
    EXPECT_EQ(alone["online"], 1);
    EXPECT_EQ(alone["isNPC"], 1);
    EXPECT_EQ(alone["region"], 2);
    EXPECT_TRUE(alone["id"].get<std::string>().starts_with("npc-"));

    EXPECT_EQ(server_->post(kRaceResult).status, 200);
    // al's result names bo as the opponent, which lights bo's race badge.
    EXPECT_EQ(server_->post("/quillnest/worldrace/notify.php?game=g&id=bo").body["notify"], 1);
}

TEST_P(GameEndpointsTest, NameFilterCleansAndMayAnswerEmpty) {
    auto reply = server_->post("/service/filtername.php?name=%20%20shit%01head%20and%20more").body;
    EXPECT_EQ(reply["retcode"], 0);
    // The leading blanks and the control byte %01 are gone, the offending word is masked letter by
    // letter, and the text ends after 12 characters, which drops "more".
    EXPECT_EQ(reply["data"]["name"], "****head and");
    // A name of blanks alone is no error: the answer is an empty name.
    EXPECT_EQ(server_->post("/service/filtername.php?name=%20").body["data"]["name"], "");
    // The invalid byte FF becomes U+FFFD, three bytes in UTF-8. The literal is split because a and
    // b are hex digits and would otherwise be read into the last escape.
    EXPECT_EQ(server_->post("/service/filtername.php?name=%FFab").body["data"]["name"], "\xef\xbf\xbd"
                                                                                        "ab");
}

// The parameter reaches SetUp() through GetParam() and selects the store. Each kind has its own
// prefix, so a test filter can pick one of them.
INSTANTIATE_TEST_SUITE_P(Sqlite, GameEndpointsTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, GameEndpointsTest, ::testing::Values("postgresql"));

} // namespace
