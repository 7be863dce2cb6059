/*
 * Simulates particles as plain values in one vector. Each update first ages and moves what is
 * alive, then emits into the free slots, so a new particle first moves on the following update.
 * Emission draws a particle's start and end values at random and turns their difference into rates
 * per second, which the stepping code then only has to add up. Stopping ends emission but not the
 * ageing, and a reset empties the vector and both clocks.
 */
#include "engine/scene/ParticleEmitter.h"

#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

// Uniform in [-1, 1).
float randomMinus1To1() {
    return Random::random01() * 2.0f - 1.0f;
}

// The result lies within value ± variance: 10 with variance 2 gives 8 up to just under 12.
float vary(float value, float variance) {
    return value + variance * randomMinus1To1();
}

Color4F varyColor(const Color4F& c, const Color4F& v) {
    return {std::clamp(vary(c.r, v.r), 0.0f, 1.0f), std::clamp(vary(c.g, v.g), 0.0f, 1.0f),
            std::clamp(vary(c.b, v.b), 0.0f, 1.0f), std::clamp(vary(c.a, v.a), 0.0f, 1.0f)};
}

} // namespace

ParticleEmitter::ParticleEmitter(ParticleConfig config) : config_(std::move(config)) {
    // A negative count must become 0 before the cast, or it would wrap to a huge size.
    particles_.reserve(static_cast<std::size_t>(std::max(config_.maxParticles, 0)));
}

void ParticleEmitter::reset() {
    particles_.clear();
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    active_ = true;
}

void ParticleEmitter::update(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0f)) return;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0.0f) {
            step(p, dt);
            ++i;
        } else {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. The index stays put because the moved particle has not been aged yet.
            p = particles_.back();
            particles_.pop_back();
        }
    }

    if (!active_) return;
    const auto capacity = static_cast<std::size_t>(std::max(config_.maxParticles, 0));
    const float rate = config_.emissionRate();
    if (rate > 0.0f) {
        // With 100 particles and a life of 2 seconds the rate is 50 and the interval 0.02; a dt of
        // 0.05 emits two and carries 0.01 over to the next update.
        const float interval = 1.0f / rate;
        emitCounter_ += dt;
        while (particles_.size() < capacity && emitCounter_ >= interval) {
            emit();
            emitCounter_ -= interval;
        }
        // Time that found no free slot is not saved up for a later flood.
        if (particles_.size() >= capacity) emitCounter_ = std::min(emitCounter_, interval);
    } else {
        while (particles_.size() < capacity)
            emit();
    }
    elapsed_ += dt;
    // Checked after emission, so the update that passes the duration still emits. A duration of 0
    // therefore gives exactly one emitting update.
    if (config_.duration != ParticleConfig::kEndless && elapsed_ > config_.duration) active_ = false;
}

// Each random value comes from the shared sequence, so adding, removing or reordering draws here
// changes what a seeded run shows.
void ParticleEmitter::emit() {
    const ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, vary(c.life, c.lifeVariance));
    p.position = {c.sourcePositionVariance.x * randomMinus1To1(),
                  c.sourcePositionVariance.y * randomMinus1To1()};

    p.color = varyColor(c.startColor, c.startColorVariance);
    const Color4F end = varyColor(c.finishColor, c.finishColorVariance);
    p.size = std::max(0.0f, vary(c.startSize, c.startSizeVariance));
    // At -1 the end size is the start size already varied, so the size rate is 0 and no random
    // number is drawn.
    const float endSize =
        c.finishSize == -1.0f ? p.size : std::max(0.0f, vary(c.finishSize, c.finishSizeVariance));
    p.rotation = vary(c.rotationStart, c.rotationStartVariance);
    const float endRotation = vary(c.rotationEnd, c.rotationEndVariance);
    const float angle = vary(c.angle, c.angleVariance) * kRadiansPerDegree;

    // A particle that dies on its first update changes nothing; avoid dividing by its zero life.
    const float perSecond = p.timeToLive > 0.0f ? 1.0f / p.timeToLive : 0.0f;
    p.deltaColor = {(end.r - p.color.r) * perSecond, (end.g - p.color.g) * perSecond,
                    (end.b - p.color.b) * perSecond, (end.a - p.color.a) * perSecond};
    p.deltaSize = (endSize - p.size) * perSecond;
    p.deltaRotation = (endRotation - p.rotation) * perSecond;

    if (c.mode == ParticleConfig::EmitterMode::Gravity) {
        const float speed = vary(c.speed, c.speedVariance);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAcceleration = vary(c.radialAcceleration, c.radialAccelerationVariance);
        p.tangentialAcceleration = vary(c.tangentialAcceleration, c.tangentialAccelerationVariance);
    } else {
        p.radius = vary(c.maxRadius, c.maxRadiusVariance);
        // A radius going from 100 to 20 over 4 seconds changes by -20 per second.
        p.deltaRadius = (c.minRadius - p.radius) * perSecond;
        p.angle = angle;
        p.angularSpeed = vary(c.rotatePerSecond, c.rotatePerSecondVariance) * kRadiansPerDegree;
        // The designer tool places angle 0 on the negative x axis.
        p.position = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    particles_.push_back(p);
}

void ParticleEmitter::step(Particle& p, float dt) const {
    if (config_.mode == ParticleConfig::EmitterMode::Gravity) {
        Point radial;
        const float distance = p.position.length();
        // A particle exactly at the source has no outward direction, and dividing by its zero
        // distance would spread NaN into its velocity and position.
        if (distance > 0.0f) radial = p.position / distance;
        // The outward direction turned a quarter counterclockwise: (1, 0) gives (0, 1).
        const Point tangential(-radial.y, radial.x);
        const Point acceleration =
            radial * p.radialAcceleration + tangential * p.tangentialAcceleration + config_.gravity;
        // Velocity changes before position, so this step's acceleration already affects this
        // step's movement; swapping the two lines would alter the paths.
        p.velocity += acceleration * dt;
        p.position += p.velocity * dt;
    } else {
        p.angle += p.angularSpeed * dt;
        p.radius += p.deltaRadius * dt;
        p.position = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
               p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

} // namespace engine
