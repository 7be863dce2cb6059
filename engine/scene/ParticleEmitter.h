#pragma once

#include "engine/base/Color4F.h"
#include "engine/base/Point.h"
#include "engine/scene/ParticleConfig.h"

#include <vector>

namespace engine {

// The simulation of a particle effect, apart from any node: emission, motion, colour, size and rotation
// over each particle's life. Positions are in the emitter's space with the source at the origin (the
// node that shows the effect stands where the source is). All randomness comes from engine::Random, so a
// seeded run repeats exactly.
//
// Emission: rate = maxParticles / life particles per second while active, never more than maxParticles
// alive. A life of 0 (the life carried by its variance alone, as real files have it) emits everything it
// may at once on each update, a burst, instead of dividing by zero. The emitter stops emitting once
// `duration` seconds have passed (never when endless); it is finished when stopped and empty.
class ParticleEmitter {
public:
    struct Particle {
        Point position;
        Color4F color;
        Color4F deltaColor;
        float size = 0.0f;
        float deltaSize = 0.0f;
        float rotation = 0.0f; // degrees clockwise
        float deltaRotation = 0.0f;
        float timeToLive = 0.0f;
        // Gravity mode.
        Point velocity;
        float radialAcceleration = 0.0f;
        float tangentialAcceleration = 0.0f;
        // Radius mode: angle in radians, degrees per second converted likewise.
        float angle = 0.0f;
        float angularSpeed = 0.0f;
        float radius = 0.0f;
        float deltaRadius = 0.0f;
    };

    explicit ParticleEmitter(ParticleConfig config);

    // Advances by dt seconds: ages and moves the particles, drops the dead, then emits.
    void update(float dt);
    // Stops emitting; live particles play out.
    void stop() { active_ = false; }
    // Clears the particles and starts emitting again from time 0.
    void reset();

    bool isActive() const { return active_; }
    bool isFinished() const { return !active_ && particles_.empty(); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    const ParticleConfig& getConfig() const { return config_; }

private:
    void emit();
    void step(Particle& p, float dt) const;

    ParticleConfig config_;
    std::vector<Particle> particles_;
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
    bool active_ = true;
};

} // namespace engine
