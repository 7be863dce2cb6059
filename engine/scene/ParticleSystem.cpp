/*
 * Joins the emitter to the scene graph: a plist name goes through the config cache and a texture
 * lookup, and the result sets up an emitter and a picture. The node's update drives the emitter
 * and may then detach the node, while drawing only reads the particles. Most methods allow for a
 * null emitter, which is the state a bad file leaves behind.
 */
#include "engine/scene/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TexturedQuad.h"
#include "engine/scene/ParticleConfigCache.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

// The picture beside the plist, else the one embedded in it, cached under the plist's folder and name.
Texture* loadTexture(const ParticleConfigCache::Entry& entry, const std::string& plistFile) {
    TextureCache& cache = TextureCache::getInstance();
    const ParticleConfig& config = entry.config;
    const std::string& key = entry.textureKey;
    // Asked first, so a picture loaded before costs neither a file check nor another decoding.
    if (Texture* cached = cache.getTextureForKey(key)) return cached;
    if (!config.textureFileName.empty() && FileUtils::getInstance().isFileExist(key))
        return cache.addImage(key);
    if (const auto bytes = config.decodeImageData(plistFile)) {
        Image image;
        if (image.initWithImageData(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size())) {
            Texture* texture = Texture::createWithImage(std::move(image));
            // Stored under the same key that is looked up above, so the embedded picture is
            // decoded once for as long as the cache keeps it.
            cache.addTexture(key, texture);
            return texture;
        }
    }
    ENGINE_LOG("Particle file %s: no usable picture", plistFile.c_str());
    return nullptr;
}

} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    return finishCreate(system, system->initWithFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, Texture* texture) {
    auto* system = new ParticleSystem();
    return finishCreate(system, system->initWithConfig(config, texture));
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    const ParticleConfigCache::Entry* entry = ParticleConfigCache::getInstance().entryFor(plistFile);
    if (entry == nullptr) return true; // an empty system stands in for a bad file
    return initWithConfig(entry->config, loadTexture(*entry, plistFile));
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture* texture) {
    // The emitter holds its own copy of the config, so clearing the config cache does not affect a
    // running effect. Calling this again replaces the emitter and its live particles.
    emitter_ = std::make_unique<ParticleEmitter>(config);
    texture_ = texture;
    // The emitter works around the origin, so the file's source position is applied here, once, as
    // the node's position.
    setPosition(config.sourcePosition);
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::stopSystem() {
    if (emitter_) emitter_->stop();
}

void ParticleSystem::resetSystem() {
    if (emitter_) emitter_->reset();
}

void ParticleSystem::update(float dt) {
    // The emitter advances before the finish check, so the node can leave in the same update that
    // drops the last particle.
    if (emitter_) emitter_->update(dt);
    // A system without an emitter counts as finished, so with auto-removal on it leaves its parent
    // at its first update.
    if (autoRemoveOnFinish_ && isFinished() && getParent()) {
        unscheduleUpdate();
        // Still inside this node's own update: it must outlive the removal until the frame ends.
        retain();
        // Balances the retain above, handing that reference to the autorelease pool.
        autorelease();
        removeFromParent();
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) {
    if (!emitter_ || displayed.a == 0) return;
    const BlendMode blend = emitter_->getConfig().isAdditive() ? BlendMode::Additive : BlendMode::Normal;
    // Without a texture the quad still needs a picture size, so 1 by 1 is used; the drawn size
    // comes from the particle in either case.
    const Size pictureSize = texture_ ? texture_->getContentSize() : Size(1.0f, 1.0f);
    const TexturedQuad picture(texture_.get(), Rect(0.0f, 0.0f, pictureSize.width, pictureSize.height),
                               false);
    for (const ParticleEmitter::Particle& p : emitter_->getParticles()) {
        if (p.size <= 0.0f) continue;
        const Color4F c = p.color;
        // The node's 0..255 colour is scaled to 0..1 and multiplied in: a particle alpha of 0.5
        // under a displayed alpha of 128 gives about 0.25.
        const Color4B color = Color4F{c.r * static_cast<float>(displayed.r) / 255.0f,
                                      c.g * static_cast<float>(displayed.g) / 255.0f,
                                      c.b * static_cast<float>(displayed.b) / 255.0f,
                                      c.a * static_cast<float>(displayed.a) / 255.0f}
                                  .toColor4B();
        if (color.a == 0) continue;
        // The quad is centred on the origin so that it turns about its own middle; size 8 spans -4
        // to 4.
        const float half = p.size / 2.0f;
        // The order matters: rotate, move to the particle's place, then apply the node's
        // transform. Moving before rotating would swing the particle around the source.
        const AffineTransform place = AffineTransform::rotationDegreesClockwise(p.rotation)
                                          .concat(AffineTransform::translation(p.position.x, p.position.y))
                                          .concat(transform);
        Vertex quad[4];
        picture.fill(quad, place, Rect(-half, -half, p.size, p.size), color);
        renderer.drawQuad(texture_.get(), quad, blend);
    }
}

} // namespace engine
