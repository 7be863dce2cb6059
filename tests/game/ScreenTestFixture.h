#pragma once

// What the tests of the game's screens share: a running scene on a fresh Director in the 1080 x 1920
// design space, the real assets, an empty protected store in a temporary folder, an app state, a host
// that records every call, a recorder of the notifications the screens post, and a loopback stand-in for
// both servers, whose requests each test lets finish before it ends.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/Language.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/app/AppState.h"
#include "game/host/HostServices.h"
#include "game/online/OnlineConfig.h"
#include "tests/support/LoopbackStub.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/StoreFolder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace screentest {

constexpr float kFrame = 1.0f / 60.0f;

using testsupport::RecordingHost;

// Records the names posted, in order.
class NotificationRecorder : public engine::Ref {
public:
    void listen(const std::vector<const char*>& names) {
        for (const char* name : names) {
            engine::NotificationCenter::getInstance()->addObserver(
                this, [this, name](engine::Ref*) { posted.emplace_back(name); }, name);
        }
    }
    ~NotificationRecorder() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
    std::vector<std::string> posted;
};

class ScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::StoreFolder::create("/tmp/skylarken-screens");
        engine::FileUtils::getInstance().setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets");
        engine::SdlImageCodec::install();
    }
    static void TearDownTestSuite() { testsupport::StoreFolder::remove(); }
    static std::string& directory() { return testsupport::StoreFolder::path(); }

    void SetUp() override {
        testsupport::StoreFolder::empty();
        engine::Language::setOverride("en");
        host.picturePath = directory() + "/tmpshare.png";
        game::HostServices::install(&host);
        game::OnlineConfig::set(server.base(), server.base());
        state = std::make_unique<game::AppState>();
        engine::Director::destroyInstance();
        director = engine::Director::getInstance();
        director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
        scene = engine::Scene::create();
        director->runWithScene(scene);
        director->step(0.0f);
        recorder = new NotificationRecorder();
    }
    void TearDown() override {
        // Leaving the stage ends the screens' report workers, so what they sent is settled here too.
        scene->removeAllChildren();
        settleRequests();
        engine::Director::destroyInstance();
        recorder->release();
        engine::NotificationCenter::destroyInstance();
        state.reset();
        game::HostServices::install(nullptr);
        engine::Language::setOverride("");
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->step(kFrame);
    }
    // Runs frames until every request sent has had its reply handled (at most 10 s).
    void settleRequests() {
        testsupport::LoopbackStub::settle([this] { director->step(kFrame); });
    }
    // Waits (at most 10 s) until every request sent has its reply ready for the next frame.
    static void awaitTransfers() {
        engine::HttpClient& client = engine::HttpClient::getInstance();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (client.outstandingCount() > client.readyReplyCount() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs whole frames until at least seconds have passed.
    void seconds(float duration) { frames(static_cast<int>(duration / kFrame + 0.999f)); }

    // A tap on the middle of a node, as a finger would give it.
    void tap(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        const engine::Point at = node->convertToWorldSpace({size.width / 2, size.height / 2});
        engine::TouchDispatcher* touches = director->getTouchDispatcher();
        touches->touchBegan(1, at);
        director->step(kFrame);
        touches->touchEnded(1, at);
    }
    int count(const std::string& call) const { return host.count(call); }

    engine::AutoreleasePool pool;
    RecordingHost host;
    testsupport::LoopbackStub server;
    std::unique_ptr<game::AppState> state;
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr; // owned by the director
    NotificationRecorder* recorder = nullptr;
};

} // namespace screentest
