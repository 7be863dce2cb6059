/*
 * Steps a ParticleEmitter by hand with fixed time steps and checks particle counts, motion and the
 * change from active to finished. No scene or texture is involved. Most tests start from one small
 * configuration whose numbers divide evenly, so that counts can be worked out per update. Active
 * means still emitting; finished comes later, once the last particle has died.
 */
#include "engine/scene/ParticleEmitter.h"

#include "engine/base/Random.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Four particles with a life of one second give a rate of four per second, one for each 0.25 s
// update.
ParticleConfig steady() {
    ParticleConfig c;
    c.maxParticles = 4;
    c.life = 1.0f;
    c.duration = 1.0f;
    return c;
}

TEST(ParticleEmitterTest, ParticleCountOverTime) {
    // 4 particles living 1 s: one every 0.25 s, capped at 4, none after the 1 s duration.
    ParticleEmitter emitter(steady());
    const std::size_t expected[] = {1, 2, 3, 4, 4, 3, 2, 1, 0};
    // After frame 3 exactly 1.0 s has passed and the emitter still counts as active; frame 4, at
    // 1.25 s, is the first past the duration.
    for (std::size_t frame = 0; frame < std::size(expected); ++frame) {
        emitter.update(0.25f);
        EXPECT_EQ(emitter.getParticles().size(), expected[frame]) << "frame " << frame;
        EXPECT_EQ(emitter.isActive(), frame < 4) << "frame " << frame;
    }
    EXPECT_TRUE(emitter.isFinished());
    // A reset restarts the clock and the emission, so one step again gives one particle, as in
    // frame 0.
    emitter.reset();
    emitter.update(0.25f);
    EXPECT_EQ(emitter.getParticles().size(), 1u);
}

TEST(ParticleEmitterTest, ZeroLifeBurstsInsteadOfDividingByZero) {
    ParticleConfig c;
    c.maxParticles = 20;
    c.life = 0.0f;
    c.lifeVariance = 1.4345f;
    c.duration = 0.1f;
    ParticleEmitter emitter(c);
    // With no usable rate the first update fills all 20 places at once. Variance still gives
    // particles a life of up to 1.4345 s.
    emitter.update(1.0f / 60.0f);
    EXPECT_EQ(emitter.getParticles().size(), 20u);
    // Seven updates make about 0.117 s, just past the 0.1 s duration.
    for (int frame = 0; frame < 6; ++frame)
        emitter.update(1.0f / 60.0f);
    EXPECT_FALSE(emitter.isActive());
    EXPECT_LE(emitter.getParticles().size(), 20u);
    // 90 frames are 1.5 s, longer than the longest possible life; the limit keeps a faulty emitter
    // from looping forever.
    for (int frame = 0; frame < 90 && !emitter.isFinished(); ++frame)
        emitter.update(1.0f / 60.0f);
    EXPECT_TRUE(emitter.isFinished()); // nothing outlives life + variance
}

TEST(ParticleEmitterTest, EndlessEmitterNeverStops) {
    ParticleConfig c = steady();
    c.duration = ParticleConfig::kEndless;
    ParticleEmitter emitter(c);
    // 25 seconds, far beyond the life of one particle, with the count held at the cap.
    for (int frame = 0; frame < 100; ++frame)
        emitter.update(0.25f);
    EXPECT_TRUE(emitter.isActive());
    EXPECT_EQ(emitter.getParticles().size(), 4u);
    // Ends emission but leaves living particles to run out, which takes up to one second, or four
    // updates.
    emitter.stop();
    for (int frame = 0; frame < 4; ++frame)
        emitter.update(0.25f);
    EXPECT_TRUE(emitter.isFinished());
}

TEST(ParticleEmitterTest, GravityAndRadiusMotion) {
    ParticleConfig gravity = steady();
    gravity.maxParticles = 1;
    gravity.angle = 90.0f;
    gravity.speed = 10.0f;
    gravity.gravity = {0.0f, -10.0f};
    gravity.startSize = 8.0f;
    gravity.finishSize = 4.0f;
    gravity.startColor = {1, 1, 1, 1};
    gravity.finishColor = {1, 1, 1, 0};
    ParticleEmitter g(gravity);
    g.update(1.0f); // born at the source (one per second)
    ASSERT_EQ(g.getParticles().size(), 1u);
    // Half of the one-second life has passed, so size is midway from 8 to 4 and alpha midway from
    // 1 to 0.
    g.update(0.5f); // velocity 10 - 5, then moves 2.5 up
    const auto& p = g.getParticles().at(0);
    EXPECT_NEAR(p.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.position.y, 2.5f, 1e-5f);
    EXPECT_FLOAT_EQ(p.size, 6.0f);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);

    ParticleConfig radius = steady();
    radius.maxParticles = 1;
    radius.mode = ParticleConfig::EmitterMode::Radius;
    radius.maxRadius = 100.0f;
    radius.minRadius = 0.0f;
    radius.rotatePerSecond = 180.0f;
    ParticleEmitter r(radius);
    r.update(1.0f);
    // A particle starts at maxRadius, and with angle 0 it lies on the negative x side of the
    // source.
    EXPECT_NEAR(r.getParticles().at(0).position.x, -100.0f, 1e-4f);
    r.update(0.5f); // half a turn per second: a quarter turn, radius halved
    EXPECT_NEAR(r.getParticles().at(0).position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(r.getParticles().at(0).position.y, -50.0f, 1e-4f);
}

TEST(ParticleEmitterTest, SeededRunsRepeat) {
    ParticleConfig c = steady();
    c.angleVariance = 180.0f;
    c.speedVariance = 50.0f;
    c.sourcePositionVariance = {10.0f, 10.0f};
    auto run = [&](std::uint32_t seed) {
        // The generator is shared by the whole program, so it is seeded before the emitter exists
        // and draws from it. Positions are copied out because the emitter dies with the call.
        Random::seed(seed);
        ParticleEmitter emitter(c);
        for (int frame = 0; frame < 3; ++frame)
            emitter.update(0.25f);
        std::vector<Point> positions;
        for (const auto& p : emitter.getParticles())
            positions.push_back(p.position);
        return positions;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

} // namespace
} // namespace engine
