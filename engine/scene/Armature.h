#pragma once

#include "engine/scene/ArmatureAnimation.h"
#include "engine/scene/ArmatureData.h"
#include "engine/scene/Bone.h"
#include "engine/scene/Node.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A skeletal animation on screen: the bones of an armature registered with the ArmatureDataManager, each
// showing its current display (a sprite frame, its pivot from the file's texture data) where the playing
// movement puts it. Bones draw in the order of their z (setup z plus key-frame z), ties in file order.
//
// The armature's origin is its position (the anchor is ignored); its content size is zero, and
// displayBounds() is the box of what it shows. It advances while running. An unknown name is logged and gives
// an empty armature that draws nothing.
class Armature : public Node {
public:
    static Armature* create(const std::string& name);
    bool initWithName(const std::string& name);

    const std::string& getName() const { return name_; }
    ArmatureAnimation* getAnimation() const { return animation_.get(); }
    Bone* getBone(const std::string& boneName);
    const std::vector<Bone>& getBones() const { return bones_; }

    void onEnter() override;
    void update(float dt) override;
    // Poses the bones for the animation's current frame (done by update; call it after changing the
    // animation by hand).
    void updateBones();
    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) override;
    // The box, in the armature's own space, of the displays its bones show in the current pose; empty
    // when nothing shows.
    Rect displayBounds() const;

protected:
    Armature() = default;

private:
    // Where a bone's display picture lies in the display's space (its pivot and trimming applied).
    Rect displayRect(const SpriteFrame& frame, const DisplayData& display) const;

    std::string name_;
    std::shared_ptr<const ArmatureFileData> file_;
    std::vector<Bone> bones_; // parents before their children
    std::vector<std::size_t> drawOrder_;
    std::map<std::string, const TextureData*> pivots_;
    std::unique_ptr<ArmatureAnimation> animation_;
};

} // namespace engine
