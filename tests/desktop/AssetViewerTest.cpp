// The viewer running on, as in its window (headless runs hold at a frame): what it restarts and when.
#include "desktop/AssetViewer.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class AssetViewerRunningTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SdlImageCodec::install();
        dir_ = fs::temp_directory_path() / ("asset-viewer-running-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::copy_file(fs::path(SKYLARKEN_TEST_DIR) / "../viewer/format3/turned.png", dir_ / "dot.png",
                      fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        engine::Director::destroyInstance();
        engine::TextureCache::getInstance().removeAllTextures();
        fs::remove_all(dir_);
    }

    // Shows an effect of particles that fly out at 600 points a second for life seconds; nullptr with a
    // test failure when the viewer refuses it.
    desktop::AssetViewer* show(const std::string& duration, const std::string& life) {
        const fs::path file = dir_ / "effect.plist";
        std::ofstream(file)
            << "<plist><dict><key>maxParticles</key><real>40</real><key>duration</key><real>" + duration +
                   "</real><key>particleLifespan</key><real>" + life +
                   "</real><key>speed</key><real>600</real><key>angleVariance</key><real>180"
                   "</real><key>textureFileName</key><string>dot.png</string></dict></plist>";
        std::string error;
        desktop::AssetViewer* viewer = desktop::AssetViewer::create(file.string(), std::nullopt, error);
        EXPECT_NE(viewer, nullptr) << error;
        if (viewer == nullptr) return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(viewer);
        director_ = engine::Director::getInstance();
        director_->runWithScene(scene);
        director_->step(0);
        return viewer;
    }

    void runFrames(int count) {
        for (int i = 0; i < count; ++i)
            director_->step(1.0f / 60.0f);
    }

    static const engine::ParticleSystem* effectOf(const desktop::AssetViewer& viewer) {
        for (const engine::Node* child : viewer.getChildren()) {
            if (const auto* system = dynamic_cast<const engine::ParticleSystem*>(child)) return system;
        }
        return nullptr;
    }

    static std::string captionOf(const desktop::AssetViewer& viewer) {
        std::string text;
        for (const engine::Node* child : viewer.getChildren()) {
            if (const auto* label = dynamic_cast<const engine::LabelTTF*>(child)) text += label->getString();
        }
        return text;
    }

    // How far from the source the farthest particle is.
    static float reach(const desktop::AssetViewer& viewer) {
        float farthest = 0.0f;
        for (const auto& particle : effectOf(viewer)->getEmitter()->getParticles())
            farthest = std::max(farthest, std::hypot(particle.position.x, particle.position.y));
        return farthest;
    }

    engine::AutoreleasePool pool_;
    fs::path dir_;
    engine::Director* director_ = nullptr;
};

// Endless, but every particle dies within half a second: a burst, shown from empty every second.
TEST_F(AssetViewerRunningTest, AnEndlessShortLivedEffectStartsAgainEverySecond) {
    desktop::AssetViewer* viewer = show("-1", "0.5");
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(effectOf(*viewer), nullptr);
    EXPECT_NE(captionOf(*viewer).find("a burst, shown again every second"), std::string::npos)
        << captionOf(*viewer);
    for (int second = 0; second < 3; ++second) {
        runFrames(second == 0 ? 50 : 45);
        EXPECT_GT(reach(*viewer), 200.0f) << "late in second " << second;
        runFrames(15);
        EXPECT_LT(reach(*viewer), 100.0f) << "early in second " << second + 1;
    }
}

// A longer life is no burst: it runs on without a restart.
TEST_F(AssetViewerRunningTest, AnEndlessLongLivedEffectRunsOn) {
    desktop::AssetViewer* viewer = show("-1", "2");
    ASSERT_NE(viewer, nullptr);
    EXPECT_NE(captionOf(*viewer).find("endless"), std::string::npos) << captionOf(*viewer);
    runFrames(70);
    EXPECT_GT(reach(*viewer), 500.0f);
}

} // namespace
