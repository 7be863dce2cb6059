/*
 * Runs particle effects frame by frame and counts their live particles, to fix when emission stops
 * and when an effect leaves its parent. Other tests load effects by file name, one from a missing
 * file and one from a file rewritten between loads. The log sink and the assets root are shared
 * state, so a test that swaps one puts the old value back.
 */
#include "engine/scene/ParticleSystem.h"

#include "../EngineTest.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace engine {
namespace {

class ParticleSystemTest : public enginetest::EngineTest {};

TEST_F(ParticleSystemTest, RemovesItselfWhenFinished) {
    ParticleConfig config;
    config.maxParticles = 4;
    config.life = 0.5f;
    config.duration = 0.25f;
    config.sourcePosition = {30, 40};
    ParticleSystem* system = ParticleSystem::createWithConfig(config, nullptr);
    system->setAutoRemoveOnFinish(true);
    EXPECT_EQ(system->getPosition(), Point(30, 40));
    scene->addChild(system);
    // Four particles over 0.5 s of life come to 8 a second, so each 0.125 s frame adds one: 1
    // here, 3 after the next two.
    frames(1, 0.125f);
    EXPECT_EQ(system->getParticleCount(), 1u);
    frames(2, 0.125f);
    EXPECT_FALSE(system->isActive()); // 0.375 s is past the 0.25 s duration
    EXPECT_EQ(system->getParticleCount(), 3u);
    // The last particle is born by 0.375 s and lives 0.5 s, so six more frames, to 1.125 s,
    // outlast it. Only the scene is asked afterwards, since the system may be gone.
    frames(6, 0.125f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, MissingFileGivesAnEmptyFinishedSystem) {
    std::vector<std::string> lines;
    auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    ParticleSystem* system = ParticleSystem::create("lizi/none.plist");
    // The sink writes to the local lines, so the old one returns before an assertion can end the
    // test early.
    Log::setSink(previous);
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->isFinished());
    EXPECT_EQ(system->getParticleCount(), 0u);
    bool named = false;
    for (const auto& l : lines)
        named = named || l.find("lizi/none.plist") != std::string::npos;
    EXPECT_TRUE(named);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A particle file is read and parsed once however often its effect is shown; a new file lookup (another
// assets root) reads it again.
TEST_F(ParticleSystemTest, FileIsParsedOnceUntilTheLookupChanges) {
    char pattern[] = "/tmp/skylarken-particles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    auto writeEffect = [&](int maxParticles) {
        // The temporary stream closes with this statement, so the text is written out before
        // create() reads it.
        std::ofstream(root + "/burst.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>maxParticles</key><real>" << maxParticles << "</real>"
            << "<key>particleLifespan</key><real>0.5</real><key>duration</key><real>0.25</real></dict></"
               "plist>\n";
    };
    FileUtils& files = FileUtils::getInstance();
    const std::string savedRoot = files.getAssetsRoot();
    files.setAssetsRoot(root);
    writeEffect(7);
    ParticleSystem* first = ParticleSystem::create("burst.plist");
    writeEffect(9);
    ParticleSystem* second = ParticleSystem::create("burst.plist");
    // The path is unchanged; setting it again is enough to make the next create() read the 9.
    files.setAssetsRoot(root);
    ParticleSystem* afterNewLookup = ParticleSystem::create("burst.plist");
    files.setAssetsRoot(savedRoot);
    std::filesystem::remove_all(root);

    ASSERT_TRUE(first && first->getEmitter() && second && second->getEmitter());
    ASSERT_TRUE(afterNewLookup && afterNewLookup->getEmitter());
    EXPECT_EQ(first->getEmitter()->getConfig().maxParticles, 7);
    EXPECT_EQ(second->getEmitter()->getConfig().maxParticles, 7);
    EXPECT_EQ(afterNewLookup->getEmitter()->getConfig().maxParticles, 9);
}

} // namespace
} // namespace engine
