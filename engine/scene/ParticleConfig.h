#pragma once

#include "engine/base/Color4F.h"
#include "engine/base/Point.h"

#include <optional>
#include <string>

namespace engine {

class Value;

// A particle effect as the particle-designer ".plist" keys describe it. Units: seconds, design points,
// degrees; colours 0..1. Missing keys read as 0 (as the tool omits zero values), except `duration`
// whose absence means endless.
struct ParticleConfig {
    enum class EmitterMode { Gravity = 0, Radius = 1 };
    static constexpr float kEndless = -1.0f;

    EmitterMode mode = EmitterMode::Gravity;
    int maxParticles = 0;
    float duration = kEndless;
    float life = 0.0f, lifeVariance = 0.0f;
    float angle = 0.0f, angleVariance = 0.0f;
    Point sourcePosition, sourcePositionVariance;
    float startSize = 0.0f, startSizeVariance = 0.0f;
    float finishSize = 0.0f, finishSizeVariance = 0.0f; // finishSize -1: keep the start size
    Color4F startColor, startColorVariance, finishColor, finishColorVariance;
    float rotationStart = 0.0f, rotationStartVariance = 0.0f;
    float rotationEnd = 0.0f, rotationEndVariance = 0.0f;

    // Gravity mode.
    Point gravity;
    float speed = 0.0f, speedVariance = 0.0f;
    float radialAcceleration = 0.0f, radialAccelerationVariance = 0.0f;
    float tangentialAcceleration = 0.0f, tangentialAccelerationVariance = 0.0f;

    // Radius mode: particles circle the source, the radius going from maxRadius to minRadius.
    float maxRadius = 0.0f, maxRadiusVariance = 0.0f;
    float minRadius = 0.0f;
    float rotatePerSecond = 0.0f, rotatePerSecondVariance = 0.0f;

    // GL blend factors as stored: 1 one, 770 source alpha, 771 one minus source alpha.
    int blendSource = 770;
    int blendDestination = 771;
    std::string textureFileName;  // relative to the plist's folder
    std::string textureImageData; // Base64 of a gzip'd (or plain) image; empty when absent

    // True for the destination factor "one": the particles add light.
    bool isAdditive() const { return blendDestination == 1; }
    // Particles per second, maxParticles / life; 0 when life is not positive (real files carry a life of
    // 0 with the life in its variance: such an effect emits all its particles at once, see
    // ParticleEmitter).
    float emissionRate() const;

    // Reads the keys of a particle plist's root dictionary. nullopt (with a log line naming sourceName)
    // when dict is not a dictionary or maxParticles is not positive.
    static std::optional<ParticleConfig> fromDictionary(const Value& dict, const std::string& sourceName);

    // The bytes of textureImageData: Base64 decoded, then gunzipped when it is gzip data. nullopt (with a
    // log line) when it is absent, bad Base64 or a broken or oversized gzip stream.
    std::optional<std::string> decodeImageData(const std::string& sourceName) const;
};

} // namespace engine
