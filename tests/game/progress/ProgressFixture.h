#pragma once

#include "../../engine/EngineTest.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Language.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Node.h"
#include "game/app/AppState.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace progresstest {

// Records the host events; every other host call is ignored.
class RecordingHost final : public game::HostServices {
public:
    std::string getUDID() override { return "device"; }
    std::string getAPPKEY() override { return {}; }
    void doReactive(int code) override { events.push_back(code); }
    void doReactiveToast(const std::string&) override {}
    void doOpenMessage(int) override {}
    void doOpenMessageVS(int, int) override {}
    std::string getEnemyInfos() override { return {}; }
    void upName(const std::string&) override {}
    void doRanking(int, const std::string&) override {}
    void doPKRanking(int, const std::string&) override {}
    void doOpenUrl() override {}
    void doOpenPKRank() override {}
    void doOpenVSRank() override {}
    void showShare() override {}
    void toQuitGame() override {}
    std::vector<int> events;
};

// A running scene in the design space, the game's real assets in English, an empty protected store in a
// folder of this process, an app state and a recording host.
class ProgressTest : public enginetest::EngineTest {
protected:
    static void SetUpTestSuite() {
        engine::SdlImageCodec::install();
        std::string pattern = "/tmp/skylarken-progress-" + std::to_string(getpid()) + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder() = pattern;
        engine::FileUtils::getInstance().setWritablePath(folder());
        engine::FileUtils::getInstance().setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets");
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + folder() + "'").c_str()); }
    static std::string& folder() {
        static std::string path;
        return path;
    }

    void SetUp() override {
        EngineTest::SetUp();
        auto& store = engine::SettingsStore::getInstance();
        while (!store.entries().empty())
            store.remove(store.entries().begin()->first);
        store.flush();
        engine::Language::setOverride("en");
        game::HostServices::install(&host);
        observer = engine::Node::create();
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(observer.get());
        game::HostServices::install(nullptr);
        engine::Language::setOverride("");
        EngineTest::TearDown();
    }

    static int storedInt(const char* key) { return game::UserDefault::getIntCfgByKey(key, -1); }
    static bool storedBool(const std::string& key) {
        return game::UserDefault::getBoolCfgByKey(key.c_str(), false);
    }

    void seconds(float time) { frames(static_cast<int>(time * 60.0f + 0.5f)); }
    void tap(engine::Point at) {
        engine::TouchDispatcher* touches = director->getTouchDispatcher();
        touches->touchBegan(1, at);
        frames(1);
        touches->touchEnded(1, at);
    }
    // Counts the posts of a notification from now on.
    void countPosts(const char* name, int& count) {
        engine::NotificationCenter::getInstance()->addObserver(
            observer.get(), [&count](engine::Ref*) { ++count; }, name);
    }

    // The texts of every label under node, depth first.
    static std::vector<std::string> texts(const engine::Node* node) {
        std::vector<std::string> out;
        std::function<void(const engine::Node*)> walk = [&](const engine::Node* at) {
            if (auto* label = dynamic_cast<const engine::LabelBMFont*>(at)) out.push_back(label->getString());
            for (const engine::Node* child : at->getChildren())
                walk(child);
        };
        walk(node);
        return out;
    }
    static const engine::LabelBMFont* findLabel(const engine::Node* node, const std::string& text) {
        if (auto* label = dynamic_cast<const engine::LabelBMFont*>(node); label && label->getString() == text)
            return label;
        for (const engine::Node* child : node->getChildren())
            if (const engine::LabelBMFont* found = findLabel(child, text)) return found;
        return nullptr;
    }
    // The children of scene of type T.
    template <typename T> std::vector<T*> childrenOf(const engine::Node* parent) const {
        std::vector<T*> out;
        for (engine::Node* child : parent->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) out.push_back(typed);
        return out;
    }

    engine::AutoreleasePool pool;
    RecordingHost host;
    game::AppState state;
    engine::RefPtr<engine::Node> observer;
};

} // namespace progresstest
