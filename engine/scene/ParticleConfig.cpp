/*
 * Reads a particle effect's settings from a dictionary of text values and unpacks the picture that
 * may be embedded in them. fromDictionary rejects only input that is not a dictionary or has an
 * unusable particle count; other numbers that are missing or not finite take a fallback. The
 * embedded picture is merely copied as text at that point. decodeImageData does the costlier
 * Base64 and gzip work when it is called.
 */
#include "engine/scene/ParticleConfig.h"

#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/Value.h"
#include "engine/data/Zlib.h"

#include <cmath>

namespace engine {

namespace {

// Far more than any particle picture; a bigger stream is a decompression bomb.
constexpr std::size_t kMaxImageBytes = 16u << 20;

// Numbers are expected as strings: a value of another type counts as missing. Infinities and NaN
// are replaced too, so the fields filled from here are finite as long as the fallback is.
float number(const Value& dict, std::string_view key, float fallback = 0.0f) {
    const Value* v = dict.get(key);
    if (!v || !v->isString()) return fallback;
    const float f = v->floatValue();
    return std::isfinite(f) ? f : fallback;
}

// Appends the channel name to the prefix, so "startColor" reads "startColorRed" and so on. A
// missing channel is 0, alpha included.
Color4F color(const Value& dict, const std::string& prefix) {
    return {number(dict, prefix + "Red"), number(dict, prefix + "Green"), number(dict, prefix + "Blue"),
            number(dict, prefix + "Alpha")};
}

} // namespace

float ParticleConfig::emissionRate() const {
    // Spreads the full count over one lifetime: 300 particles living 1.5 seconds give 200 per
    // second. A life of zero or less gives 0 and avoids the division.
    return life > 0.0f ? static_cast<float>(maxParticles) / life : 0.0f;
}

std::optional<ParticleConfig> ParticleConfig::fromDictionary(const Value& dict,
                                                             const std::string& sourceName) {
    if (!dict.isDictionary()) {
        ENGINE_LOG("Particle file %s: not a dictionary", sourceName.c_str());
        return std::nullopt;
    }
    ParticleConfig c;
    // A missing count reads as 0 and fails the lower bound below.
    const float maxParticles = number(dict, "maxParticles");
    // More than this is a corrupt file, not an effect: it would only exhaust memory.
    if (!(maxParticles >= 1.0f && maxParticles <= 100000.0f)) {
        ENGINE_LOG("Particle file %s: maxParticles %g is not usable", sourceName.c_str(),
                   static_cast<double>(maxParticles));
        return std::nullopt;
    }
    // The range check keeps this cast within int; a fraction is cut off, so 250.7 becomes 250.
    c.maxParticles = static_cast<int>(maxParticles);
    // Anything but exactly 1, a missing key included, selects Gravity.
    c.mode = number(dict, "emitterType") == 1.0f ? EmitterMode::Radius : EmitterMode::Gravity;
    c.duration = number(dict, "duration", kEndless);
    c.life = number(dict, "particleLifespan");
    c.lifeVariance = number(dict, "particleLifespanVariance");
    c.angle = number(dict, "angle");
    c.angleVariance = number(dict, "angleVariance");
    c.sourcePosition = {number(dict, "sourcePositionx"), number(dict, "sourcePositiony")};
    c.sourcePositionVariance = {number(dict, "sourcePositionVariancex"),
                                number(dict, "sourcePositionVariancey")};
    c.startSize = number(dict, "startParticleSize");
    c.startSizeVariance = number(dict, "startParticleSizeVariance");
    c.finishSize = number(dict, "finishParticleSize");
    c.finishSizeVariance = number(dict, "finishParticleSizeVariance");
    c.startColor = color(dict, "startColor");
    c.startColorVariance = color(dict, "startColorVariance");
    c.finishColor = color(dict, "finishColor");
    c.finishColorVariance = color(dict, "finishColorVariance");
    c.rotationStart = number(dict, "rotationStart");
    c.rotationStartVariance = number(dict, "rotationStartVariance");
    c.rotationEnd = number(dict, "rotationEnd");
    c.rotationEndVariance = number(dict, "rotationEndVariance");
    c.gravity = {number(dict, "gravityx"), number(dict, "gravityy")};
    c.speed = number(dict, "speed");
    c.speedVariance = number(dict, "speedVariance");
    c.radialAcceleration = number(dict, "radialAcceleration");
    // This key and the tangential one below shorten the word to "Accel", unlike the keys of their
    // base values; the spelling must match the file.
    c.radialAccelerationVariance = number(dict, "radialAccelVariance");
    c.tangentialAcceleration = number(dict, "tangentialAcceleration");
    c.tangentialAccelerationVariance = number(dict, "tangentialAccelVariance");
    c.maxRadius = number(dict, "maxRadius");
    c.maxRadiusVariance = number(dict, "maxRadiusVariance");
    c.minRadius = number(dict, "minRadius");
    c.rotatePerSecond = number(dict, "rotatePerSecond");
    c.rotatePerSecondVariance = number(dict, "rotatePerSecondVariance");
    // Without these keys the blend factors take the given defaults, not the 0 used for most other
    // fields.
    c.blendSource = static_cast<int>(number(dict, "blendFuncSource", 770.0f));
    c.blendDestination = static_cast<int>(number(dict, "blendFuncDestination", 771.0f));
    c.textureFileName = dict.textForKey("textureFileName");
    c.textureImageData = dict.textForKey("textureImageData");
    return c;
}

std::optional<std::string> ParticleConfig::decodeImageData(const std::string& sourceName) const {
    // Having no embedded picture is not an error, so nothing is logged.
    if (textureImageData.empty()) return std::nullopt;
    auto bytes = Base64::decode(textureImageData);
    if (!bytes) {
        ENGINE_LOG("Particle file %s: textureImageData is not Base64", sourceName.c_str());
        return std::nullopt;
    }
    // Checks for the two bytes that open a gzip stream, with the length tested first so that short
    // data is not indexed. The casts matter where char is signed, as 0x8B would then compare as a
    // negative number.
    if (bytes->size() < 2 || static_cast<unsigned char>((*bytes)[0]) != 0x1F ||
        static_cast<unsigned char>((*bytes)[1]) != 0x8B) {
        // Data without the gzip mark is taken to be the picture itself and returned as decoded.
        return bytes;
    }
    // The limit caps the unpacked size at 16 MiB, however small the packed data is.
    auto image = Zlib::inflate(*bytes, Zlib::Wrapper::Gzip, kMaxImageBytes);
    if (!image)
        ENGINE_LOG("Particle file %s: textureImageData is not a readable gzip stream", sourceName.c_str());
    return image;
}

} // namespace engine
