#pragma once

// What the online tests share: an empty protected store in a temporary folder, an app state, a host that
// answers a device id and an app key, and both servers on fixed loopback addresses.

#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "game/app/AppState.h"
#include "game/host/HostServices.h"
#include "game/online/OnlineConfig.h"
#include "tests/support/RecordingHost.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace onlinetest {

constexpr const char* kGameServer = "http://127.0.0.1:8680";
constexpr const char* kFilterServer = "http://127.0.0.1:8681";

class OnlineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/skylarken-online-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory() = pattern;
        engine::FileUtils::getInstance().setWritablePath(directory());
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + directory() + "'").c_str()); }
    static std::string& directory() {
        static std::string dir;
        return dir;
    }

    void SetUp() override {
        engine::SettingsStore& store = engine::SettingsStore::getInstance();
        while (!store.entries().empty())
            store.remove(store.entries().begin()->first);
        store.flush();
        host.udid = "dev-1";
        host.appKey = "key-1";
        game::HostServices::install(&host);
        game::OnlineConfig::set(kGameServer, kFilterServer);
        state = std::make_unique<game::AppState>();
    }
    void TearDown() override {
        state.reset();
        game::HostServices::install(nullptr);
    }

    engine::AutoreleasePool pool;
    testsupport::RecordingHost host;
    std::unique_ptr<game::AppState> state;
};

} // namespace onlinetest
