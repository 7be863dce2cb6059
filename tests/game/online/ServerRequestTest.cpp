/*
 * Sends one request to the fixture's server and shows that the receiver stays alive until its
 * reply handler has run and is let go afterwards.
 */
#include "game/online/ServerRequest.h"

#include "engine/base/Ref.h"
#include "tests/game/online/OnlineFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Screen : public engine::Ref {
public:
    explicit Screen(bool* alive) : alive_(alive) { *alive_ = true; }
    ~Screen() override { *alive_ = false; }

private:
    bool* alive_;
};

class ServerRequestTest : public onlinetest::OnlineTest {};

TEST_F(ServerRequestTest, TheReceiverOutlivesLeavingTheStageUntilItsHandlerRan) {
    server.answer("/x", 200, "{\"a\":1}");
    bool alive = false;
    bool handled = false;
    auto* screen = new Screen(&alive);
    game::ServerRequest::send(server.base() + "/x?y=1", screen, [&](const engine::HttpResponse& r) {
        EXPECT_TRUE(alive);
        EXPECT_EQ(r.body, "{\"a\":1}");
        handled = true;
    });
    // Gives up the case's own reference, so only what send holds keeps the screen alive until
    // settle has delivered the reply.
    screen->release();
    EXPECT_TRUE(alive);
    settle();
    EXPECT_TRUE(handled);
    EXPECT_FALSE(alive);
    EXPECT_EQ(server.targets(), (std::vector<std::string>{"/x?y=1"}));
}

} // namespace
