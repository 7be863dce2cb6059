#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ArmatureData.h"
#include "engine/scene/SpriteFrame.h"

#include <vector>

namespace engine {

// One bone of an armature: its setup data, the key-frame state the playing movement gives it, and the
// resulting transform into the armature's space. Displays are the sprite frames named by its display
// data, looked up once when the armature is built (a missing frame shows nothing).
class Bone {
public:
    // data must outlive the bone (the armature keeps the file data alive); parentIndex -1 for a root.
    Bone(const BoneData& data, int parentIndex);

    const std::string& getName() const { return data_->name; }
    const BoneData& getData() const { return *data_; }
    int getParentIndex() const { return parentIndex_; }

    const FrameData& getFrame() const { return frame_; }
    void setFrame(const FrameData& frame) { frame_ = frame; }
    // The setup pose moved by the current key-frame pose.
    BonePose getPose() const { return data_->pose.combinedWith(frame_.pose); }
    int getZOrder() const { return getPose().z; }

    // Bone space to armature space, as the armature computed it for the current frame.
    const AffineTransform& getWorldTransform() const { return world_; }
    void setWorldTransform(const AffineTransform& world) { world_ = world; }

    // The display shown now: nullptr when hidden (index -1 or past the displays).
    const DisplayData* getCurrentDisplay() const;
    SpriteFrame* getCurrentDisplayFrame() const;
    void setDisplayFrames(std::vector<RefPtr<SpriteFrame>> frames) { frames_ = std::move(frames); }

private:
    const BoneData* data_;
    int parentIndex_;
    FrameData frame_;
    AffineTransform world_;
    std::vector<RefPtr<SpriteFrame>> frames_; // by display index; null where a frame is missing
};

} // namespace engine
