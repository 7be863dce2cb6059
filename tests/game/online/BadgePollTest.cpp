/*
 * Checks how the reply to a badge poll turns into lit, unlit or undecided, which address each kind
 * of poll asks for and what lands in the log. The tests go through one helper that sends the poll,
 * lets the fixture settle and returns what the reader made of the reply. The client must be
 * pointed at a server before the first poll: two tests use the fixture's stub, the third the
 * address of a stub that no longer exists.
 */
#include "game/online/BadgePoll.h"

#include "tests/game/online/OnlineFixture.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::BadgePoll;

class BadgePollTest : public onlinetest::OnlineTest {
protected:
    // One poll against the stub, run to its reply.
    std::optional<bool> poll(BadgePoll::Kind kind) {
        std::optional<bool> lit;
        // An undecided poll and a callback that never ran both leave lit empty, so ran tells them
        // apart.
        bool ran = false;
        // The lambda holds references to two locals, so the reply has to be handled before settle
        // returns.
        BadgePoll::send(kind, nullptr, [&](const engine::HttpResponse& r) {
            lit = BadgePoll::read(kind, r);
            ran = true;
        });
        settle();
        EXPECT_TRUE(ran);
        return lit;
    }
};

TEST_F(BadgePollTest, OnlyNotifyOneLightsTheBadgeAndAFailedPollDecidesNothing) {
    useStub();
    struct Row {
        int status;
        const char* body;
        std::optional<bool> lit;
    };
    // Status is judged before the body: {"notify":1} lights the badge with 200 but gives an empty
    // optional with 500. The {} in the last column means that empty optional, not false.
    const Row rows[] = {
        {200, "{\"notify\":1}", true},
        {200, "{\"Notify\":1}", true},
        {200, "{\"notify\":2}", false},
        {200, "{\"notify\":0}", false},
        {200, "{}", false},
        {200, "<html>", false},
        {500, "{\"notify\":1}", {}},
        {404, "{\"notify\":1}", {}},
        {302, "{\"notify\":1}", {}},
    };
    for (const Row& row : rows) {
        for (BadgePoll::Kind kind : {BadgePoll::Kind::Message, BadgePoll::Kind::Race}) {
            // The two kinds ask for different paths, so one answer registered at "/" serves both.
            server.answer("/", row.status, row.body);
            EXPECT_EQ(poll(kind), row.lit) << row.status << " " << row.body;
        }
    }
}

TEST_F(BadgePollTest, EachPollGoesToItsEndpointWithItsLogLines) {
    useStub();
    server.answer("/quillnest/notify.php", 200, "{\"notify\":1}");
    server.answer("/quillnest/worldrace/notify.php", 200, "{\"notify\":0}");
    testsupport::LogLines log;
    EXPECT_EQ(poll(BadgePoll::Kind::Message), true);
    EXPECT_EQ(poll(BadgePoll::Kind::Race), false);
    const std::string base = server.base();
    // The parameter order differs by kind: id comes first for Message, game first for Race. The
    // log carries the full address, while the stub's targets start at the path.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "====== checkMessage",
                               "===checkMessage==" + base + "/quillnest/notify.php?id=dev-1&game=key-1",
                               "response code: 200",
                               "index_0 = {\"notify\":1}",
                               "=======战斗提醒标签===1====",
                               "suril====" + base + "/quillnest/worldrace/notify.php?game=key-1&id=dev-1",
                               "response code: 200",
                               "index_0 = {\"notify\":0}",
                               "=======竞赛提醒标签===0====",
                           }));
    EXPECT_EQ(server.targets(),
              (std::vector<std::string>{"/quillnest/notify.php?id=dev-1&game=key-1",
                                        "/quillnest/worldrace/notify.php?game=key-1&id=dev-1"}));
}

TEST_F(BadgePollTest, AServerThatIsGoneFailsAtOnceWithTheFailureLines) {
    {
        // The stub dies at the end of this block, which leaves the client with a well-formed
        // address where nothing listens.
        testsupport::LoopbackStub gone;
        game::OnlineConfig::set(gone.base(), gone.base());
    }
    testsupport::LogLines log;
    EXPECT_EQ(poll(BadgePoll::Kind::Race), std::nullopt);
    const std::vector<std::string> lines = log.lines();
    // Stops here on a wrong count, because the checks below index up to lines[3].
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "response code: 0");
    EXPECT_EQ(lines[2], "response failed");
    // rfind from position 0 is a prefix test. The wording after the prefix is left open and only
    // has to be non-empty.
    EXPECT_EQ(lines[3].rfind("error buffer: ", 0), 0u) << lines[3];
    EXPECT_GT(lines[3].size(), std::string("error buffer: ").size());
}

} // namespace
