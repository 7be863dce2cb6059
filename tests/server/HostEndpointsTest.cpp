#include "HostEndpoints.h"

#include "PostgresCluster.h"
#include "RankingsCache.h"
#include "TestServer.h"
#include "TestStores.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace {

namespace fs = std::filesystem;

class HostEndpointsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        folder_ = TestStores::freshFolder("skylarken-host");
        std::string url = TestStores::url(GetParam(), folder_);
        if (url.empty()) {
            GTEST_SKIP() << PostgresCluster::reason();
        }
        server_ = std::make_unique<TestServer>(url);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(folder_);
    }
    // Registers a new id and returns its token. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value; if the reply has no token, the caller gets an empty one and
    // the failure is already noted.
    std::string registered(const std::string& id) {
        auto reply = server_->post("/host/register?id=" + id);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.body.value("token", "");
    }

    fs::path folder_;
    std::unique_ptr<TestServer> server_;
};

TEST_P(HostEndpointsTest, FirstRegisterGetsTheOnlyToken) {
    std::string token = registered("bo");
    // 32 lower-case hex digits and nothing else, since regex_match must cover the whole string.
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{32}"))) << token;
    auto again = server_->post("/host/register?id=bo");
    EXPECT_EQ(again.status, 403);
    EXPECT_TRUE(again.body.contains("error"));
    EXPECT_NE(registered("cy"), token);
    // The refused second registration must not have replaced or cancelled bo's first token.
    EXPECT_EQ(server_->post("/host/messages?id=bo&token=" + token).status, 200);
}

// Device ids are public: a duel lookup names the players it hands out. One seen there cannot be registered
// by whoever asks first, so its messages stay its own.
TEST_P(HostEndpointsTest, AnIdSeenInADuelLookupCannotBeRegisteredBySomeoneElse) {
    ASSERT_EQ(
        server_
            ->post("/quillnest/setusernews.php?id=victim&game=g&name=V&level=5&hero=3&tollgate=2&score=17"
                   "&isWin=1")
            .status,
        200);
    auto seen = server_->post("/quillnest/getpkinfo.php?game=g&id=attacker&level=5").body;
    ASSERT_EQ(seen["id"], "victim");
    auto taken = server_->post("/host/register?id=victim");
    EXPECT_EQ(taken.status, 403);
    EXPECT_FALSE(taken.body.contains("token"));
    EXPECT_EQ(server_->store().tokenHash("victim"), "");
}

// The lists are public and the same for everyone: read from the store at most once a second.
TEST_P(HostEndpointsTest, TheRankingsAreReadAtMostOnceASecond) {
    std::string bo = registered("bo");
    EXPECT_TRUE(server_->get("/host/rankings").body["normal"].empty());
    const auto read = std::chrono::steady_clock::now();
    ASSERT_EQ(server_->post("/host/ranking?id=bo&token=" + bo + "&score=50&name=Bo").status, 200);
    auto cached = server_->get("/host/rankings").body;
    auto page = server_->get("/rank").text;
    if (std::chrono::steady_clock::now() - read < std::chrono::milliseconds(900)) {
        EXPECT_TRUE(cached["normal"].empty()) << cached;
        EXPECT_EQ(page.find(">Bo<"), std::string::npos);
    }
    std::this_thread::sleep_until(read + server::RankingsCache::kRefresh + std::chrono::milliseconds(50));
    EXPECT_EQ(server_->get("/host/rankings").body["normal"].size(), 1u);
    EXPECT_NE(server_->get("/rank").text.find(">Bo<"), std::string::npos);
}

TEST_P(HostEndpointsTest, EveryPlayerEndpointNeedsTheDevicesToken) {
    std::string bo = registered("bo");
    std::string cy = registered("cy");
    const std::string requests[] = {"/host/messages?id=bo", "/host/ranking?id=bo&score=50&name=Bo",
                                    "/host/pkranking?id=bo&level=5&name=Bo", "/host/name?id=bo&name=Bob"};
    for (const auto& request : requests) {
        EXPECT_EQ(server_->post(request).status, 400) << request; // no token at all
        for (const std::string& wrong : {cy, std::string(32, '0'), std::string()}) {
            auto reply = server_->post(request + "&token=" + wrong);
            EXPECT_EQ(reply.status, 403) << request << " " << wrong;
            EXPECT_TRUE(reply.body.contains("error"));
        }
        // An id that never registered has no token to match.
        EXPECT_EQ(
            server_->post(std::regex_replace(request, std::regex("id=bo"), "id=zz") + "&token=" + bo).status,
            403);
    }
    auto rankings = server_->post("/host/rankings").body;
    EXPECT_TRUE(rankings["normal"].empty());
    EXPECT_TRUE(rankings["duel"].empty());
}

TEST_P(HostEndpointsTest, MessagePageListsRevengeCandidatesNewestFirstAndMarksThemRead) {
    std::string token = registered("bo");
    ASSERT_EQ(server_
                  ->post("/quillnest/defend.php?id=al&enemyId=bo&game=g&level=5&name=A%2FL&hero=3&tollgate=2"
                         "&score=20")
                  .status,
              200);
    ASSERT_EQ(server_
                  ->post("/quillnest/defend.php?id=cy&enemyId=bo&game=g&level=8&name=Cy&hero=4&tollgate=7"
                         "&score=41")
                  .status,
              200);
    EXPECT_EQ(server_->post("/quillnest/notify.php?id=bo&game=g").body["notify"], 1);
    auto list = server_->post("/host/messages?id=bo&token=" + token).body["messages"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["record"], "cy/Cy/8/4/7/41/2");
    EXPECT_EQ(list[1]["record"], "al/A\xef\xbc\x8fL/5/3/2/20/1"); // "/" cannot split the fields
    EXPECT_EQ(list[1]["name"], "A/L");
    EXPECT_EQ(list[0]["enemyId"], "cy");
    EXPECT_EQ(list[0]["incrementId"], 2);
    EXPECT_EQ(list[0]["avenged"], 0);
    EXPECT_GT(list[0]["time"].get<long long>(), 1'600'000'000);
    EXPECT_FALSE(list[0]["line"].get<std::string>().empty());
    EXPECT_EQ(server_->post("/quillnest/notify.php?id=bo&game=g").body["notify"], 0);

    server_->post("/quillnest/enemy.php?id=bo&game=g&level=8&name=Cy&isWin=1&enemyId=cy&incrementId=2");
    EXPECT_EQ(server_->post("/host/messages?id=bo&token=" + token).body["messages"][0]["avenged"], 1);
}

// Whatever lights the message badge is on the page: a revenge taken on the player's defence record too.
TEST_P(HostEndpointsTest, ARevengeTakenOnTheRecordsOfAPlayerIsOnItsPage) {
    std::string cy = registered("cy");
    ASSERT_EQ(server_
                  ->post("/quillnest/defend.php?id=cy&enemyId=bo&game=g&level=8&name=Cy&hero=4&tollgate=7"
                         "&score=41")
                  .status,
              200);
    ASSERT_EQ(server_
                  ->post("/quillnest/defend.php?id=cy&enemyId=al&game=g&level=8&name=Cy&hero=4&tollgate=3"
                         "&score=9")
                  .status,
              200);
    server_->post("/quillnest/getpkinfo.php?game=g&id=bo&level=6");
    ASSERT_EQ(server_
                  ->post("/quillnest/setusernews.php?id=bo&game=g&name=Bo&level=6&hero=2&tollgate=7&score=50"
                         "&isWin=1")
                  .status,
              200);
    ASSERT_EQ(
        server_->post("/quillnest/enemy.php?id=bo&game=g&level=8&name=Cy&isWin=1&enemyId=cy&incrementId=1")
            .status,
        200);
    EXPECT_EQ(server_->post("/quillnest/notify.php?id=cy&game=g").body["notify"], 1);
    auto page = server_->post("/host/messages?id=cy&token=" + cy).body;
    EXPECT_TRUE(page["messages"].empty()) << "no one played cy's own records";
    ASSERT_EQ(page["reports"].size(), 1u) << "al has not taken revenge";
    EXPECT_EQ(page["reports"][0]["name"], "Bo");
    EXPECT_EQ(page["reports"][0]["course"], 7);
    EXPECT_EQ(page["reports"][0]["score"], 41);
    EXPECT_EQ(page["reports"][0]["outcome"], 1);
    EXPECT_EQ(page["reports"][0]["line"], "Bo took revenge on course 7 and won");
    EXPECT_GT(page["reports"][0]["time"].get<long long>(), 1'600'000'000);
    EXPECT_EQ(server_->post("/quillnest/notify.php?id=cy&game=g").body["notify"], 0);
    EXPECT_EQ(server_->post("/host/messages?id=cy&token=" + cy).body["reports"].size(), 1u)
        << "read, not gone";
}

TEST_P(HostEndpointsTest, ReportsFillTheRankingsAndTheRankPage) {
    std::string bo = registered("bo");
    std::string al = registered("al");
    EXPECT_EQ(server_->post("/host/ranking?id=bo&token=" + bo + "&score=50&name=Bo").status, 200);
    EXPECT_EQ(server_->post("/host/ranking?id=al&token=" + al + "&score=70&name=%3Cb%3EAl").status, 200);
    EXPECT_EQ(server_->post("/host/ranking?id=al&token=" + al + "&score=1000001&name=Al").status, 400);
    EXPECT_EQ(server_->post("/host/pkranking?id=bo&token=" + bo + "&level=12&name=Bo").status, 200);
    EXPECT_EQ(server_->post("/host/name?id=bo&token=" + bo + "&name=Bobby").status, 200);
    // A win counts when the server paired the two.
    for (const std::string id : {"al", "bo"}) {
        server_->post(
            "/quillnest/worldrace/getpkinfo.php?game=g&region=2&from=1&name=N&heroId=3&isOnline=0&lv=5&id=" +
            id);
    }
    server_->post(
        "/quillnest/worldrace/setpkinfo.php?game=g&id=bo&vsId=al&region=2&level=5&name=Bobby&vsName=Al"
        "&score=12&vsScore=8&heroId=3&vsHeroId=4&isWin=1");

    auto rankings = server_->get("/host/rankings").body;
    ASSERT_EQ(rankings["normal"].size(), 2u);
    EXPECT_EQ(rankings["normal"][0]["name"], "<b>Al");
    EXPECT_EQ(rankings["normal"][0]["score"], 70);
    EXPECT_EQ(rankings["normal"][1]["name"], "Bobby");
    EXPECT_EQ(rankings["duel"][0]["level"], 12);
    EXPECT_TRUE(rankings["race"]["1"].empty());
    EXPECT_EQ(rankings["race"]["2"][0]["wins"], 1);
    EXPECT_EQ(rankings["race"]["2"][0]["name"], "Bobby");

    auto page = server_->get("/rank");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.text.find("&lt;b&gt;Al"), std::string::npos);
    EXPECT_EQ(page.text.find("<b>Al"), std::string::npos);
    for (const char* section : {"id=\"normal\"", "id=\"duel\"", "id=\"race\""}) {
        EXPECT_NE(page.text.find(section), std::string::npos) << section;
    }
    EXPECT_EQ(page.text.find("<script"), std::string::npos);
}

TEST_P(HostEndpointsTest, TheRankPageIsInTheAskedLanguageElseTheBrowsersElseEnglish) {
    struct Row {
        const char* query;
        const char* acceptLanguage;
        const char* lang;
        const char* heading;
    };
    for (const Row& row :
         {Row{"/rank?lang=ja", "", "ja", "ベストスコア"}, Row{"/rank?lang=zh#duel", "ja", "zh", "最高分"},
          Row{"/rank", "zh-CN,zh;q=0.9,en;q=0.8", "zh", "最高分"},
          Row{"/rank", "fr-FR, ja;q=0.5, en;q=0.4", "ja", "ベストスコア"},
          Row{"/rank?lang=fr", "ja", "en", "Best scores"}, Row{"/rank", "", "en", "Best scores"}}) {
        httplib::Headers headers;
        if (*row.acceptLanguage) headers.emplace("Accept-Language", row.acceptLanguage);
        auto page = server_->get(row.query, headers);
        EXPECT_EQ(page.status, 200) << row.query;
        EXPECT_NE(page.text.find(std::string("<html lang=\"") + row.lang + "\""), std::string::npos)
            << row.query << " " << row.acceptLanguage;
        EXPECT_NE(page.text.find(std::string("<h2>") + row.heading + "</h2>"), std::string::npos)
            << row.query << " " << row.acceptLanguage;
    }
}

// The documented bounds on both edges and one step past each: score 0 to 1,000,000, level 0 to 999,
// names up to 64 bytes, ids 1 to 64 bytes.
TEST_P(HostEndpointsTest, ReportsAreAcceptedOnTheirLimitsAndRefusedOneStepPast) {
    const std::string longestId(64, 'd');
    const std::string token = registered(longestId);
    EXPECT_EQ(server_->post("/host/register?id=" + std::string(65, 'd')).status, 400);
    EXPECT_EQ(server_->post("/host/register?id=").status, 400);
    struct Row {
        const char* path;
        std::string query;
        int status;
    };
    const Row rows[] = {
        {"ranking", "score=0&name=Bo", 200},
        {"ranking", "score=1000000&name=Bo", 200},
        {"ranking", "score=-1&name=Bo", 400},
        {"ranking", "score=1000001&name=Bo", 400},
        {"ranking", "score=5&name=" + std::string(64, 'n'), 200},
        {"ranking", "score=5&name=" + std::string(65, 'n'), 400},
        {"pkranking", "level=0&name=Bo", 200},
        {"pkranking", "level=999&name=Bo", 200},
        {"pkranking", "level=-1&name=Bo", 400},
        {"pkranking", "level=1000&name=Bo", 400},
        {"name", "name=" + std::string(64, 'n'), 200},
        {"name", "name=", 200},
        {"name", "name=" + std::string(65, 'n'), 400},
    };
    const std::string owner = "?id=" + longestId + "&token=" + token + "&";
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path) + "?" + row.query);
        EXPECT_EQ(server_->post("/host/" + std::string(row.path) + owner + row.query).status, row.status);
    }
}

TEST_P(HostEndpointsTest, PrivateRepliesAreNeverCachedAndPagesShowOnlyTheirOwnContent) {
    std::string bo = registered("cy");
    const std::string privateOnes[] = {"/host/register?id=bo", "/host/messages?id=cy&token=" + bo,
                                       "/host/ranking?id=cy&token=" + bo + "&score=5&name=Cy",
                                       "/host/name?id=cy&token=" + bo + "&name=Cy", "/host/rankings"};
    for (const auto& request : privateOnes) {
        auto reply = server_->post(request);
        EXPECT_EQ(reply.status, 200) << request;
        auto found = reply.headers.find("Cache-Control");
        EXPECT_TRUE(found != reply.headers.end() && found->second == "no-store") << request;
    }
    auto page = server_->get("/rank");
    ASSERT_EQ(page.status, 200);
    auto header = [&](const char* name) {
        auto found = page.headers.find(name);
        return found == page.headers.end() ? std::string() : found->second;
    };
    EXPECT_EQ(header("X-Content-Type-Options"), "nosniff");
    const std::string policy = header("Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("script-src"), std::string::npos) << policy; // so no script at all
}

INSTANTIATE_TEST_SUITE_P(Sqlite, HostEndpointsTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, HostEndpointsTest, ::testing::Values("postgresql"));

} // namespace
