#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleEmitter.h"

#include <memory>
#include <string>

namespace engine {

// A particle effect from a particle-designer ".plist", simulated by ParticleEmitter and drawn as one
// textured quad per particle (additive when the file's destination blend factor is one). The node starts
// at the file's source position; where the game places it is where particles are born. Particles live in
// the node's space, so they move with it.
//
// Runs while the node is running (scheduled on enter). With auto-removal on, the node removes itself
// from its parent once the emitter has finished. A missing or malformed file, or a missing picture, is
// logged and gives an empty system that is finished at once.
class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, Texture* texture);
    bool initWithFile(const std::string& plistFile);
    bool initWithConfig(const ParticleConfig& config, Texture* texture);

    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void stopSystem();
    void resetSystem();
    bool isActive() const { return emitter_ && emitter_->isActive(); }
    bool isFinished() const { return !emitter_ || emitter_->isFinished(); }
    std::size_t getParticleCount() const { return emitter_ ? emitter_->getParticles().size() : 0; }
    const ParticleEmitter* getEmitter() const { return emitter_.get(); }
    Texture* getTexture() const { return texture_.get(); }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) override;

protected:
    ParticleSystem() = default;

private:
    std::unique_ptr<ParticleEmitter> emitter_;
    RefPtr<Texture> texture_;
    bool autoRemoveOnFinish_ = false;
};

} // namespace engine
