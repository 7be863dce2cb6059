#pragma once

// What the online tests share: an empty protected store in a temporary folder, an app state, a host that
// answers a device id and an app key, both servers on fixed loopback addresses, and a loopback stand-in
// for them that a test may point the game at instead.

#include "engine/base/AutoreleasePool.h"
#include "game/app/AppState.h"
#include "game/host/HostServices.h"
#include "game/online/OnlineConfig.h"
#include "tests/support/LoopbackStub.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/StoreFolder.h"

#include <gtest/gtest.h>
#include <memory>

namespace onlinetest {

constexpr const char* kGameServer = "http://127.0.0.1:8680";
constexpr const char* kFilterServer = "http://127.0.0.1:8681";

class OnlineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::StoreFolder::create("/tmp/skylarken-online"); }
    static void TearDownTestSuite() { testsupport::StoreFolder::remove(); }

    void SetUp() override {
        testsupport::StoreFolder::empty();
        host.udid = "dev-1";
        host.appKey = "key-1";
        game::HostServices::install(&host);
        game::OnlineConfig::set(kGameServer, kFilterServer);
        state = std::make_unique<game::AppState>();
    }
    void TearDown() override {
        settle();
        state.reset();
        game::HostServices::install(nullptr);
    }

    void useStub() { game::OnlineConfig::set(server.base(), server.base()); }
    // Hands over replies, as frames would, until no request is outstanding (at most 10 s).
    static void settle() {
        testsupport::LoopbackStub::settle([] { engine::HttpClient::getInstance().dispatchPendingReply(); });
    }

    engine::AutoreleasePool pool;
    testsupport::LoopbackStub server;
    testsupport::RecordingHost host;
    std::unique_ptr<game::AppState> state;
};

} // namespace onlinetest
