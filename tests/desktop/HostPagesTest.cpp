/*
 * Runs the desktop host's pages against a loopback HTTP server and checks the requests they send,
 * the texts they show and the flags they leave in the game's state. A call enters through
 * HostServices, goes to the DesktopHost and its HostPages, and where the server is needed on
 * through a link to the stub route set up here. Replies are handed over on later frames, so a test
 * first waits for the number it expects and only then looks at the page. A link without a token
 * registers by itself, and that reply has to be counted too. To start a link with a token, a test
 * fills the token map before it calls useServer.
 */
#include "desktop/HostPages.h"

#include "desktop/DesktopConfig.h"
#include "desktop/DesktopHost.h"
#include "desktop/HostPage.h"
#include "desktop/InfoPage.h"
#include "desktop/MessagePage.h"
#include "desktop/RacePage.h"
#include "engine/io/HttpClient.h"
#include "engine/io/Language.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Menu.h"
#include "tests/game/ScreenTestFixture.h"
#include "tests/support/LoopbackServer.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using desktop::HostPage;
using desktop::MessagePage;
using desktop::RacePage;
using testsupport::LoopbackServer;

// The stub hands this out at registration and expects it in the query of the /host/ requests that
// follow.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// The server's host-page endpoints as a stub: one registration per device, messages as the test sets them.
class HostPagesTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        configFile = directory() + "/config.json";
        // The file outlives a test, and a token left in it would let the check of the stored token
        // pass on old contents.
        std::filesystem::remove(configFile);
        server.setRoute(
            [this](const LoopbackServer::Request& request) -> std::optional<LoopbackServer::Reply> {
                // Guards the registration flag and the message body, which a test may change while
                // the server is answering.
                std::lock_guard<std::mutex> lock(mutex);
                const std::string& path = request.path;
                // Searching backwards from position 0 can match only at the start, so these are
                // prefix tests. Their order matters: rankings and registration are answered before
                // the token is looked at, and the general /host/ answer comes last so that it does
                // not take the message requests.
                if (path.rfind("/host/rankings", 0) == 0)
                    return LoopbackServer::Reply{"200 OK", R"({"normal":[]})"};
                if (path.rfind("/host/register?id=dev-A", 0) == 0) {
                    // A second registration is refused, so a test that builds another link has to
                    // give it a token first.
                    if (registered)
                        return LoopbackServer::Reply{"403 Forbidden", R"({"error":"registered"})"};
                    registered = true;
                    return LoopbackServer::Reply{"200 OK", std::string(R"({"token":")") + kToken + "\"}"};
                }
                const bool tokenOk = path.find(std::string("token=") + kToken) != std::string::npos;
                if (path.rfind("/host/", 0) == 0 && !tokenOk)
                    return LoopbackServer::Reply{"403 Forbidden", "{}"};
                if (path.rfind("/host/messages?", 0) == 0) return LoopbackServer::Reply{"200 OK", messages};
                if (path.rfind("/host/", 0) == 0) return LoopbackServer::Reply{"200 OK", R"({"ok":1})"};
                return std::nullopt;
            });
        useServer(server.url(""));
    }
    void TearDown() override {
        // Replies still on their way belong to this test's pages.
        for (int i = 0; i < 200 && engine::HttpClient::getInstance().readyReplyCount() > 0; ++i)
            engine::HttpClient::getInstance().dispatchPendingReply();
        // The pages go before the host, because their callback holds a plain pointer to it.
        pages.reset();
        deskHost.reset();
        ScreenTest::TearDown();
    }

    // Stands for a new run of the program: a new host, pages and link, started with what the token
    // map holds at this moment. The old pages are dropped before the host they point to is
    // replaced. The stub keeps its registration flag and its list of requests, so both carry over
    // from one run to the next.
    void useServer(const std::string& base) {
        pages.reset();
        deskHost = std::make_unique<desktop::DesktopHost>("dev-A", "key");
        pages = std::make_unique<desktop::HostPages>(
            [host = deskHost.get()](const std::string& record) { host->setEnemyInfos(record); },
            desktop::HostServerLink::create(base, configFile, "dev-A", tokens), nullptr);
        deskHost->setPages(pages.get());
        // From here on HostServices::get() leads to this host, which is how the tests reach it.
        game::HostServices::install(deskHost.get());
    }

    // Frames until the HTTP client has handed over `replies` more replies (bounded).
    void replies(int count) {
        engine::HttpClient& client = engine::HttpClient::getInstance();
        for (int handed = 0; handed < count;) {
            // The replies come over a real socket, so the wait goes by the clock and not by
            // frames. Each reply gets its own five seconds.
            auto deadline = std::chrono::steady_clock::now() + 5s;
            while (client.readyReplyCount() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            // A fatal check leaves only this helper; the test that called it goes on with its next
            // line.
            ASSERT_GT(client.readyReplyCount(), 0u) << "no reply came";
            // One frame is counted as one reply handed over, so a test can stop between two
            // replies.
            frames(1);
            ++handed;
        }
    }
    // In the order the server lists them and with their queries, counting from the start of the
    // test. The registration made in SetUp is among them once it has arrived.
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const auto& request : server.requests())
            out.push_back(request.path);
        return out;
    }
    // Walks the whole tree, each node before its children. Visibility is not looked at, so the
    // text of a hidden label is found as well.
    static std::vector<std::string> texts(const engine::Node* node) {
        std::vector<std::string> out;
        if (const auto* label = dynamic_cast<const engine::LabelTTF*>(node))
            out.push_back(label->getString());
        for (const engine::Node* child : node->getChildren()) {
            std::vector<std::string> more = texts(child);
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
    // Compares whole texts: "Bea" is not found in "Bea took revenge", and "p2" must be a label of
    // its own.
    static bool shows(const engine::Node* node, const std::string& text) {
        for (const std::string& t : texts(node))
            if (t == text) return true;
        return false;
    }
    // Null when no page is open or the menu has no such tag, which is how the tests check that a
    // button is absent. An open page must have its panel and menu, as neither is tested here.
    engine::Node* button(int tag) {
        HostPage* page = HostPage::current();
        if (!page) return nullptr;
        return page->getChildByTag(HostPage::kPanelTag)
            ->getChildByTag(HostPage::kMenuTag)
            ->getChildByTag(tag);
    }
    void setMessages(const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex);
        messages = body;
    }

    LoopbackServer server;
    std::mutex mutex;
    // Stays set for the rest of the test, also when useServer builds a new link.
    bool registered = false;
    std::string messages = R"({"messages":[]})";
    std::string configFile;
    // Device id to token, as a run would have read it from the config file.
    std::map<std::string, std::string> tokens;
    // Declared before the pages, so that it is destroyed after them.
    std::unique_ptr<desktop::DesktopHost> deskHost;
    std::unique_ptr<desktop::HostPages> pages;
};

TEST_F(HostPagesTest, PageQuestionsAreAnsweredOnALaterFrameByWhetherTheServerAnswers) {
    replies(1); // the registration the first link made at its start
    // With a token the links made in the loop do not register, and the single reply awaited in
    // each row is the answer to the question.
    tokens = {{"dev-A", kToken}};
    // A port nobody listens on: the listener is closed again at once.
    std::string closed;
    {
        LoopbackServer gone;
        closed = gone.url("");
    }
    struct Row {
        int event;
        bool up;
    };
    // Event 251 is answered in the game screen's pair of flags and 250 in the result screen's.
    // Each is asked once with the server up and once with it gone.
    for (const Row row : {Row{251, true}, Row{250, true}, Row{251, false}, Row{250, false}}) {
        useServer(row.up ? server.url("") : closed);
        state->bOpenGameMsgBox = false;
        state->bOpenResultMsgBox = false;
        game::HostServices::get().doReactive(row.event);
        std::atomic<bool>& open = row.event == 251 ? state->bOpenGameMsgBox : state->bOpenResultMsgBox;
        std::atomic<bool>& arg = row.event == 251 ? state->bGameMsgBoxArg : state->bResultMsgBoxArg;
        EXPECT_FALSE(open) << "answered within the asking frame";
        // A refused connection is handed over like a reply, so the same wait serves the rows
        // without a server.
        replies(1);
        EXPECT_TRUE(open) << row.event;
        EXPECT_EQ(arg.load(), row.up) << row.event;
        // The answer must not open the box of the other screen.
        EXPECT_FALSE((row.event == 251 ? state->bOpenResultMsgBox : state->bOpenGameMsgBox).load());
    }
    // Other events ask nothing.
    const std::size_t asked = server.requests().size();
    game::HostServices::get().doReactive(2001);
    EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(HostPagesTest, RacePageHandsTheChosenTypeToTheScreenThatOpenedIt) {
    struct Row {
        int from;
        int tag;
        int type;
    };
    // The first number is the screen that opened the page: 0 is answered through bGoLeiDaMain, 1
    // through bGoLeiDaResult. Both types are chosen from both screens, so neither value can depend
    // on the other.
    for (const Row row : {Row{0, RacePage::kTypeOneTag, 1}, Row{0, RacePage::kTypeTwoTag, 2},
                          Row{1, RacePage::kTypeTwoTag, 2}, Row{1, RacePage::kTypeOneTag, 1}}) {
        // The row before left one of these set, which would hide a page that sets nothing.
        state->bGoLeiDaMain = false;
        state->bGoLeiDaResult = false;
        game::HostServices::get().doOpenMessageVS(12, row.from);
        ASSERT_NE(HostPage::current(), nullptr);
        EXPECT_TRUE(shows(HostPage::current(), "Your coins: 12"));
        tap(button(row.tag));
        EXPECT_EQ(HostPage::current(), nullptr);
        EXPECT_EQ(state->iWorldRaceType.load(), row.type);
        EXPECT_EQ(state->bGoLeiDaMain.load(), row.from == 0);
        EXPECT_EQ(state->bGoLeiDaResult.load(), row.from == 1);
        // Going on to a race does not ask for the badge; closing the page without a choice does,
        // as the next test shows.
        EXPECT_FALSE(state->bCheckVsMsg.load());
    }
}

TEST_F(HostPagesTest, RacePageCancelAndBackCloseItAndTheMenuPollsItsBadgeAgain) {
    game::HostServices::get().doOpenMessageVS(3, 0);
    tap(button(RacePage::kCancelTag));
    EXPECT_EQ(HostPage::current(), nullptr);
    // Opened from the main screen (0), the cancelled page asks for the badge to be polled again,
    // and no race is started.
    EXPECT_TRUE(state->bCheckVsMsg.load());
    EXPECT_FALSE(state->bGoLeiDaMain.load());

    state->bCheckVsMsg = false;
    game::HostServices::get().doOpenMessageVS(3, 1);
    // True means that a page was there and took the key; false leaves the key to the game.
    EXPECT_TRUE(pages->backKey());
    EXPECT_EQ(HostPage::current(), nullptr);
    EXPECT_FALSE(state->bCheckVsMsg.load()) << "the result screen has no badge";
    EXPECT_FALSE(pages->backKey()) << "no page: the key is the game's";
}

TEST_F(HostPagesTest, PagesTakeEveryTouchBeforeTheGamesModalScreens) {
    auto* gameMenu = engine::Menu::create();
    bool gamePressed = false;
    auto* item = engine::MenuItem::create([&](engine::MenuItem*) { gamePressed = true; });
    // The item is as large as 1080 by 1920 and placed at the middle of that area, so it lies under
    // the point touched below. Only a page that takes the touch first keeps it from being pressed.
    item->setContentSize({1080, 1920});
    item->setPosition(540, 960);
    gameMenu->addChild(item);
    gameMenu->setPosition(0, 0);
    gameMenu->setTouchPriority(-129);
    scene->addChild(gameMenu);
    frames(1);
    game::HostServices::get().doOpenMessageVS(3, 0);
    frames(1);
    // Below the panel, beside every button of the page.
    engine::TouchDispatcher* touches = director->getTouchDispatcher();
    touches->touchBegan(1, {540, 100});
    frames(1);
    // Both halves of the tap are sent, so a menu that reacts on release would have reacted by now.
    touches->touchEnded(1, {540, 100});
    EXPECT_FALSE(gamePressed);
    // The touch beside the panel is swallowed but does not close the page either.
    EXPECT_NE(HostPage::current(), nullptr);
}

TEST_F(HostPagesTest, MessagePageRegistersOnceKeepsTheTokenAndHandsOverTheChosenRecord) {
    // Cy's entry comes without line, enemyId, level, hero and incrementId, and must still become a
    // row.
    setMessages(R"({"messages":[
        {"record":"dev-B/Bea/4/2/3/17/42","line":"Bea beat you","enemyId":"dev-B","name":"Bea","level":4,
         "hero":2,"course":3,"score":17,"incrementId":42,"time":1766570000,"avenged":0},
        {"record":"dev-C/Cy/2/1/1/9/41","name":"Cy","course":1,"score":9,"time":1766560000,"avenged":1}]})");
    game::HostServices::get().doOpenMessage(0);
    ASSERT_NE(HostPage::current(), nullptr);
    EXPECT_TRUE(shows(HostPage::current(), "Loading..."));
    replies(2); // register, then the list
    // The list request carries the token, so it can only have been sent after the registration was
    // answered, although the page was opened before that.
    EXPECT_EQ(paths(), (std::vector<std::string>{"/host/register?id=dev-A",
                                                 std::string("/host/messages?id=dev-A&token=") + kToken}));
    EXPECT_TRUE(shows(HostPage::current(), "Bea"));
    EXPECT_TRUE(shows(HostPage::current(), "course 3 \u00b7 score 17"));
    EXPECT_TRUE(shows(HostPage::current(), "avenged")) << "Cy was avenged already";
    // The tags count rows: Bea's row 0 has a button, and Cy's row 1 has none because that record
    // is avenged.
    EXPECT_NE(button(MessagePage::kFirstRevengeTag), nullptr);
    EXPECT_EQ(button(MessagePage::kFirstRevengeTag + 1), nullptr);

    // Kept for the next run, readable by its owner only.
    std::ifstream in(configFile);
    const nlohmann::json config = nlohmann::json::parse(in);
    EXPECT_EQ(config["host_tokens"]["dev-A"], kToken);
    // The mask leaves the nine read, write and execute bits, so the file must be exactly 0600.
    EXPECT_EQ(std::filesystem::status(configFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    tap(button(MessagePage::kFirstRevengeTag));
    EXPECT_EQ(HostPage::current(), nullptr);
    EXPECT_TRUE(state->bGoRevengeMain.load());
    // The record reaches the game exactly as the server sent it, through the callback given to the
    // pages in useServer.
    EXPECT_EQ(state->strEnemyInfos.get(), "dev-B/Bea/4/2/3/17/42");
    // Choosing an opponent does not ask for the message badge; closing the page with the back key
    // does.
    EXPECT_FALSE(state->bUpdateMessageTag.load());

    // A new run reads the token from the file and does not register again; from the result screen the
    // choice goes to reRevenge.
    tokens = desktop::DesktopConfig::load(configFile).hostTokens;
    useServer(server.url(""));
    game::HostServices::get().doOpenMessage(1);
    replies(1);
    // The registration, the first list and this one: the server counts across both runs.
    EXPECT_EQ(paths().size(), 3u);
    EXPECT_EQ(paths().back(), std::string("/host/messages?id=dev-A&token=") + kToken);
    tap(button(MessagePage::kFirstRevengeTag));
    EXPECT_TRUE(state->bGoRevengeResult.load());
}

TEST_F(HostPagesTest, MessagePageSaysWhenThereIsNothingOrNoServerAndClosingAsksForTheBadge) {
    game::HostServices::get().doOpenMessage(0);
    // The registration and the list, which is empty because the test sets no messages.
    replies(2);
    EXPECT_TRUE(shows(HostPage::current(), "No one has played your records yet."));
    EXPECT_TRUE(pages->backKey());
    EXPECT_TRUE(state->bUpdateMessageTag.load());

    // A token the server does not know (the file kept a stale one).
    tokens = {{"dev-A", "stale"}};
    useServer(server.url(""));
    game::HostServices::get().doOpenMessage(0);
    // The stub answers the stale token with 403, and the page words that refusal as a server that
    // cannot be reached.
    replies(1);
    EXPECT_TRUE(shows(HostPage::current(), "The game server cannot be reached."));
    tap(button(MessagePage::kCloseTag));
    EXPECT_EQ(HostPage::current(), nullptr);
}

// What lights the message badge is on the page: a revenge taken on the player's record is a row of its own,
// between the candidates by its time, told and not offered for revenge.
TEST_F(HostPagesTest, MessagePageShowsTheRevengesTakenOnThePlayersRecords) {
    // The candidates and the reports come in two lists and are merged by time: Bea's report at
    // 1766570000, Cy's candidate at 1766560000, Dan's report at 1766550000. Putting one list after
    // the other would not place Cy in the middle.
    setMessages(R"({"messages":[
        {"record":"dev-C/Cy/2/1/1/9/41","name":"Cy","course":1,"score":9,"time":1766560000,"avenged":0}],
        "reports":[{"name":"Bea","course":3,"score":17,"outcome":1,"time":1766570000},
                   {"name":"Dan","course":5,"score":4,"outcome":0,"time":1766550000}]})");
    game::HostServices::get().doOpenMessage(0);
    replies(2);
    EXPECT_FALSE(shows(HostPage::current(), "No one has played your records yet."));
    EXPECT_TRUE(shows(HostPage::current(), "Bea took revenge"));
    EXPECT_TRUE(shows(HostPage::current(), "course 3 \u00b7 your score 17"));
    // Outcome 1 in Bea's report is told as won by the one who took revenge, outcome 0 in Dan's as
    // lost.
    EXPECT_TRUE(shows(HostPage::current(), "they won"));
    EXPECT_TRUE(shows(HostPage::current(), "Dan took revenge"));
    EXPECT_TRUE(shows(HostPage::current(), "they lost"));
    // Newest first: Bea's report, Cy's candidate with the only revenge button, Dan's report.
    EXPECT_EQ(button(MessagePage::kFirstRevengeTag), nullptr);
    // Reports use up a row number too, so the button of the second row has the tag one above the
    // first.
    EXPECT_NE(button(MessagePage::kFirstRevengeTag + 1), nullptr);
    EXPECT_EQ(button(MessagePage::kFirstRevengeTag + 2), nullptr);
    tap(button(MessagePage::kFirstRevengeTag + 1));
    EXPECT_EQ(state->strEnemyInfos.get(), "dev-C/Cy/2/1/1/9/41");
}

TEST_F(HostPagesTest, MessagePageShowsFiveAtATimeNewestFirst) {
    std::string list = R"({"messages":[)";
    // Builds p7 down to p1, each with its number as score, id and time. For 7 the record is
    // d/p7/1/1/1/7/7.
    for (int i = 7; i >= 1; --i) {
        list += R"({"record":"d/p)" + std::to_string(i) + R"(/1/1/1/)" + std::to_string(i) + "/" +
                std::to_string(i) + R"(","name":"p)" + std::to_string(i) + R"(","time":)" +
                std::to_string(i) + "}";
        list += i > 1 ? "," : "]}";
    }
    setMessages(list);
    game::HostServices::get().doOpenMessage(0);
    replies(2);
    EXPECT_TRUE(shows(HostPage::current(), "p7"));
    // Seven rows at five a page: p7 to p3 on the first, p2 and p1 on the second.
    EXPECT_TRUE(shows(HostPage::current(), "p3"));
    EXPECT_FALSE(shows(HostPage::current(), "p2"));
    // The buttons for newer and older rows are absent, not just disabled, where there is nothing
    // more to show.
    EXPECT_EQ(button(MessagePage::kNewerTag), nullptr);
    tap(button(MessagePage::kOlderTag));
    EXPECT_TRUE(shows(HostPage::current(), "p2"));
    EXPECT_FALSE(shows(HostPage::current(), "p3"));
    EXPECT_EQ(button(MessagePage::kOlderTag), nullptr);
    // The row tags start again on each page. The second has two rows, so the tag two above the
    // first is missing and the tag one above it belongs to p1.
    EXPECT_EQ(button(MessagePage::kFirstRevengeTag + 2), nullptr);
    tap(button(MessagePage::kFirstRevengeTag + 1));
    EXPECT_EQ(state->strEnemyInfos.get(), "d/p1/1/1/1/1/1");
}

TEST_F(HostPagesTest, RankingValuesAndTheNameReachTheServerEncoded) {
    game::HostServices& desk = game::HostServices::get();
    // The registration is still unanswered here, so these three calls have no token yet. They must
    // be kept and sent in the order they were made.
    desk.doRanking(57, "L\u00e4rk & co");
    desk.doPKRanking(9, "a=b");
    desk.upName("50%");
    replies(4); // register, then the three in order
    const std::string id = std::string("id=dev-A&token=") + kToken;
    // The name goes out as UTF-8 bytes with percent signs: the a-umlaut becomes %C3%A4, a space
    // %20, & %26, = %3D and % itself %25. A bare & would end the name and begin another parameter.
    EXPECT_EQ(paths(),
              (std::vector<std::string>{
                  "/host/register?id=dev-A", "/host/ranking?" + id + "&score=57&name=L%C3%A4rk%20%26%20co",
                  "/host/pkranking?" + id + "&level=9&name=a%3Db", "/host/name?" + id + "&name=50%25"}));
}

TEST_F(HostPagesTest, RankingPagesAreTheServersAndTheSharedPictureIsToasted) {
    replies(1); // the registration the link made at its start
    // The ranking address is printed to standard output, so that is where the test can read it.
    testing::internal::CaptureStdout();
    game::HostServices::get().doOpenPKRank();
    game::HostServices::get().doOpenUrl();
    const std::string out = testing::internal::GetCapturedStdout();
    // The duel ranking is the same page with a fragment behind the language.
    EXPECT_NE(out.find("LOG host: ranking page " + server.url("/rank?lang=en#duel") + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("LOG host: ranking page " + server.url("/rank?lang=en") + "\n"), std::string::npos)
        << out;
    EXPECT_EQ(paths(), std::vector<std::string>{"/host/register?id=dev-A"}) << "headless opens nothing";

    game::HostServices::get().showShare();
    // The toast is a child of the scene and not of a page, so the search starts at the scene.
    EXPECT_TRUE(shows(scene, "Shared: " + deskHost->sharedPicturePath()));
}

TEST_F(HostPagesTest, PagesToastsAndTheRankingAddressAreInTheGamesLanguage) {
    replies(1); // the registration the first link made at its start
    struct Row {
        const char* language;
        const char* raceTitle;
        const char* cancel;
        const char* empty;
        const char* shared;
    };
    for (const Row& row : {Row{"zh", "世界竞速", "取消", "还没有人挑战过你的记录。", "已分享："},
                           Row{"ja", "ワールドレース", "キャンセル",
                               "まだ誰もあなたの記録に挑戦していません。", "共有しました："}}) {
        // With the token at hand the new link does not register, so the one reply awaited below is
        // the message list.
        tokens = {{"dev-A", kToken}};
        useServer(server.url(""));
        // The language changes after the host and its pages were built, so the texts must be
        // chosen when a page opens or a toast is shown.
        engine::Language::setOverride(row.language);
        game::HostServices::get().doOpenMessageVS(3, 0);
        EXPECT_TRUE(shows(HostPage::current(), row.raceTitle)) << row.language;
        EXPECT_TRUE(shows(HostPage::current(), row.cancel)) << row.language;
        // An English title here would mean that the page fell back to its default language.
        EXPECT_FALSE(shows(HostPage::current(), "World race")) << row.language;
        EXPECT_TRUE(pages->backKey());

        game::HostServices::get().doOpenMessage(0);
        replies(1);
        EXPECT_TRUE(shows(HostPage::current(), row.empty)) << row.language;
        EXPECT_TRUE(pages->backKey());

        testing::internal::CaptureStdout();
        game::HostServices::get().doOpenVSRank();
        const std::string out = testing::internal::GetCapturedStdout();
        // The search ends at the #, so it covers the language but not which ranking follows.
        EXPECT_NE(out.find("/rank?lang=" + std::string(row.language) + "#"), std::string::npos) << out;

        game::HostServices::get().showShare();
        EXPECT_TRUE(shows(scene, row.shared + deskHost->sharedPicturePath())) << row.language;
    }
}

TEST_F(HostPagesTest, TheRatingStarAndTheExtraButtonOpenAPageOfTheirOwnThatClosesByButtonOrBack) {
    // Real text sizes, so that the texts' places on the panel are the drawn ones.
    auto before = engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
    struct Row {
        int event;
        const char* language;
        const char* title;
        const char* text;
        bool byBack;
    };
    // Each of the two events is shown in two languages and closed once by its button and once by
    // the back key.
    for (const Row& row :
         {Row{1300, "en", "Rate Sky Larken", "Thank you for playing!", false},
          Row{1300, "ja", "Sky Larkenを評価", "遊んでくれてありがとう！", true},
          Row{2300, "zh", "关于Sky Larken", "一触即玩的街机游戏：触摸屏幕，越过下一道墙。", false},
          Row{2300, "en", "About Sky Larken", "Art and sound are made by the project's own generator.",
              true}}) {
        engine::Language::setOverride(row.language);
        game::HostServices::get().doReactive(row.event);
        // The cast tells this page from the race and message pages, which current() would return
        // just the same.
        ASSERT_NE(dynamic_cast<desktop::InfoPage*>(HostPage::current()), nullptr) << row.event;
        EXPECT_TRUE(shows(HostPage::current(), row.title)) << row.event << " " << row.language;
        EXPECT_TRUE(shows(HostPage::current(), row.text)) << row.event << " " << row.language;
        // Every paragraph lies on the panel, above the close button.
        engine::Node* panel = HostPage::current()->getChildByTag(HostPage::kPanelTag);
        const engine::Node* close = button(desktop::InfoPage::kCloseTag);
        ASSERT_NE(close, nullptr);
        for (const engine::Node* child : panel->getChildren()) {
            const auto* label = dynamic_cast<const engine::LabelTTF*>(child);
            // The panel also holds the menu with the close button, which is no label and is passed
            // over.
            if (!label) continue;
            // Half the width is taken to either side of the position, as for a label centred on
            // it. Both edges must lie between 0 and the panel's width.
            EXPECT_GE(label->getPositionX() - label->getContentSize().width / 2, 0.0f) << label->getString();
            EXPECT_LE(label->getPositionX() + label->getContentSize().width / 2, HostPage::kPanelWidth)
                << label->getString();
            // The label's lower edge is its position less the part of its height below the anchor:
            // at y 500, with height 40 and anchor 1, that is 460. It must be above the top edge of
            // the close button, half a button height over the button's middle.
            EXPECT_GT(label->getPositionY() - label->getContentSize().height * label->getAnchorPoint().y,
                      close->getPositionY() + HostPage::kButtonHeight / 2)
                << label->getString();
        }
        if (row.byBack)
            EXPECT_TRUE(pages->backKey());
        else
            tap(button(desktop::InfoPage::kCloseTag));
        EXPECT_EQ(HostPage::current(), nullptr) << row.event;
    }
    // Puts back the rasterizer that was in use before, so that later tests measure text as they
    // did.
    engine::TextRasterizer::setInstance(std::move(before));
}

} // namespace
