/*
 * Pins the text of the request addresses that ServerUrls builds: the percent-encoding, the order
 * of the query parameters and the digit for the result. The encoding and result cases call static
 * functions with plain arguments. The others run on the online fixture and first write what the
 * builders read, namely the host's id and key, the saved settings and the shared state, since an
 * address is put together from what these hold at the moment of the call.
 */
#include "game/online/ServerUrls.h"

#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/online/OnlineConfig.h"
#include "tests/game/online/OnlineFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using game::ServerUrls;
using game::UserDefault;
using Keys = game::SettingsKeys;

TEST(ServerUrlsEncodeTest, KeepsUnreservedAndEscapesEveryOtherByteInUpperCase) {
    struct Row {
        const char* text;
        const char* encoded;
    };
    // Text is escaped byte by byte, so one CJK character turns into three escapes: 天 is the UTF-8
    // bytes E5 A4 A9. A space becomes %20, not a plus sign, and a literal plus has to become %2B.
    // The last row holds a byte that is not valid UTF-8; it is escaped like the others, and has to
    // be read as unsigned to give FF.
    const Row rows[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a&b=c", "a%26b%3Dc"},
        {"100%", "100%25"},
        {"+/?#", "%2B%2F%3F%23"},
        {"天空", "%E5%A4%A9%E7%A9%BA"},
        {"é", "%C3%A9"},
        {"\x7f\xff", "%7F%FF"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ServerUrls::encode(row.text), row.encoded) << row.text;
    // The explicit length carries the zero byte along; built from the bare literal, the view would
    // end at it and hold just "a".
    EXPECT_EQ(ServerUrls::encode(std::string_view("a\0b", 3)), "a%00b");
}

TEST(ServerUrlsIsWinTest, OneForHigherTwoForEqualZeroForLower) {
    // A draw is 2, so the result is neither ordered by outcome nor usable as a boolean.
    EXPECT_EQ(ServerUrls::isWin(5, 4), 1);
    EXPECT_EQ(ServerUrls::isWin(4, 4), 2);
    EXPECT_EQ(ServerUrls::isWin(3, 4), 0);
    EXPECT_EQ(ServerUrls::isWin(-1, -2), 1);
}

class ServerUrlsTest : public onlinetest::OnlineTest {
protected:
    // A player whose name needs escaping, and an opponent with a negative score and a CJK name.
    void playerAndOpponent() {
        // The player's half comes from the saved settings and the opponent's from the shared
        // state. Level 7 against 4 and hero 3 against 5 make a swapped pair visible in the
        // address.
        UserDefault::saveIntCf(Keys::KEY_HERO_LV, 7);
        UserDefault::saveDataByKeyValue(Keys::KEY_NAME, "A b&c=%");
        UserDefault::saveIntCf(Keys::USER_CURHERO, 3);
        UserDefault::saveIntCf(Keys::USER_KEY_SCORE, 12);
        state->strEnemyDeviceID = "enemy 9";
        state->strEnemyName = "敵";
        state->iEnemyLevel = 4;
        state->iEnemyScore = -3;
        state->iEnemyHeroId = 5;
        state->iEnemyTollgate = 6;
        state->iEnemyRegion = 2;
        state->iIncrementId = 77;
        state->iWorldRaceType = 2;
    }
};

TEST_F(ServerUrlsTest, EveryEndpointHasItsPathAndParametersInOrder) {
    playerAndOpponent();
    const std::string g = onlinetest::kGameServer;
    struct Row {
        const char* endpoint;
        // Builders without arguments are stored as they are, the others in a lambda that fixes
        // their arguments.
        std::function<std::string()> build;
        std::string url;
    };
    // The order differs between endpoints: some put id before game, others game before id. The
    // race result sends the score it is given, so a forfeit says 0 although 12 is saved, while the
    // score news and the defence record take the saved 12.
    const Row rows[] = {
        {"message badge", ServerUrls::messageBadge, g + "/quillnest/notify.php?id=dev-1&game=key-1"},
        {"race badge", ServerUrls::raceBadge, g + "/quillnest/worldrace/notify.php?game=key-1&id=dev-1"},
        {"duel lookup", ServerUrls::duelLookup, g + "/quillnest/getpkinfo.php?game=key-1&id=dev-1&level=7"},
        {"first race poll", [] { return ServerUrls::racePoll(true, false); },
         g + "/quillnest/worldrace/getpkinfo.php?game=key-1&id=dev-1&region=2&from=1&name=A%20b%26c%3D%25"
             "&heroId=3&isOnline=0&lv=7"},
        {"last race poll", [] { return ServerUrls::racePoll(false, true); },
         g + "/quillnest/worldrace/getpkinfo.php?game=key-1&id=dev-1&region=2&from=0&name=A%20b%26c%3D%25"
             "&heroId=3&isOnline=1&lv=7"},
        {"race result", [] { return ServerUrls::raceResult(12, 1); },
         g + "/quillnest/worldrace/setpkinfo.php?game=key-1&id=dev-1&vsId=enemy%209&region=2&level=7"
             "&name=A%20b%26c%3D%25&vsName=%E6%95%B5&score=12&vsScore=-3&heroId=3&vsHeroId=5&isWin=1"},
        {"race forfeit", [] { return ServerUrls::raceResult(0, 0); },
         g + "/quillnest/worldrace/setpkinfo.php?game=key-1&id=dev-1&vsId=enemy%209&region=2&level=7"
             "&name=A%20b%26c%3D%25&vsName=%E6%95%B5&score=0&vsScore=-3&heroId=3&vsHeroId=5&isWin=0"},
        {"race progress", [] { return ServerUrls::raceProgress(12, false); },
         g + "/quillnest/worldrace/progress.php?game=key-1&id=dev-1&vsId=enemy%209&score=12&done=0"},
        {"last race progress", [] { return ServerUrls::raceProgress(14, true); },
         g + "/quillnest/worldrace/progress.php?game=key-1&id=dev-1&vsId=enemy%209&score=14&done=1"},
        {"score news", ServerUrls::scoreNews,
         g + "/quillnest/setusernews.php?id=dev-1&game=key-1&name=A%20b%26c%3D%25&level=7&hero=3&tollgate=6"
             "&score=12&isWin=1"},
        {"defence record", ServerUrls::defenceRecord,
         g + "/quillnest/defend.php?id=dev-1&enemyId=enemy%209&game=key-1&level=7&name=A%20b%26c%3D%25"
             "&hero=3&tollgate=6&score=12"},
        {"revenge record", ServerUrls::revengeRecord,
         g + "/quillnest/enemy.php?id=dev-1&game=key-1&level=4&name=%E6%95%B5&isWin=1&enemyId=enemy%209"
             "&incrementId=77"},
        {"name filter", [] { return ServerUrls::nameFilter("Sky Lark&"); },
         std::string(onlinetest::kFilterServer) + "/service/filtername.php?name=Sky%20Lark%26"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.build(), row.url) << row.endpoint;
}

TEST_F(ServerUrlsTest, MissingValuesAndASilentHostGiveEmptyTextsAndZeroes) {
    // An empty value keeps its parameter with nothing behind the equals sign, so the address does
    // not lose its shape.
    host.udid.clear();
    host.appKey.clear();
    const std::string g = onlinetest::kGameServer;
    EXPECT_EQ(ServerUrls::messageBadge(), g + "/quillnest/notify.php?id=&game=");
    EXPECT_EQ(ServerUrls::duelLookup(), g + "/quillnest/getpkinfo.php?game=&id=&level=0");
    EXPECT_EQ(ServerUrls::nameFilter(""),
              std::string(onlinetest::kFilterServer) + "/service/filtername.php?name=");
    // Score 0 against the opponent's initial 0 is a draw.
    EXPECT_EQ(ServerUrls::scoreNews(),
              g + "/quillnest/setusernews.php?id=&game=&name=&level=0&hero=0&tollgate=1&score=0&isWin=2");
}

TEST_F(ServerUrlsTest, NegativeScoresAreSignedDecimalsAndDecideTheWin) {
    // The minus sign is unreserved and goes out unescaped. The comparison is signed: -5 is below
    // -4 and gives 0, whereas by magnitude 5 would beat 4.
    UserDefault::saveIntCf(Keys::USER_KEY_SCORE, -5);
    state->iEnemyScore = -4;
    EXPECT_EQ(ServerUrls::scoreNews(),
              std::string(onlinetest::kGameServer) +
                  "/quillnest/setusernews.php?id=dev-1&game=key-1&name=&level=0&hero=0"
                  "&tollgate=1&score=-5&isWin=0");
}

TEST_F(ServerUrlsTest, TheHostIsAskedAnewForEveryAddress) {
    // The ampersand in the searched text closes the value, so a longer id beginning with dev-1
    // would not match.
    EXPECT_NE(ServerUrls::messageBadge().find("id=dev-1&"), std::string::npos);
    host.udid = "dev-2";
    EXPECT_NE(ServerUrls::messageBadge().find("id=dev-2&"), std::string::npos);
}

TEST_F(ServerUrlsTest, AddressesFollowTheConfiguredBases) {
    // The second base ends in a slash, yet the name filter address has a single slash before
    // "service". The brackets and the port of the IPv6 host pass through unescaped.
    game::OnlineConfig::set("https://127.0.0.1", "http://[::1]:9/");
    EXPECT_EQ(ServerUrls::raceBadge(),
              "https://127.0.0.1/quillnest/worldrace/notify.php?game=key-1&id=dev-1");
    EXPECT_EQ(ServerUrls::nameFilter("x"), "http://[::1]:9/service/filtername.php?name=x");
    EXPECT_EQ(ServerUrls::revengeRecordPrefix(), "https://127.0.0.1/quillnest/enemy.php?");
}

} // namespace
