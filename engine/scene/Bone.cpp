/*
 * Picks what a bone shows: the current key frame's displayIndex selects both the display data and
 * the sprite frame.
 */
#include "engine/scene/Bone.h"

namespace engine {

Bone::Bone(const BoneData& data, int parentIndex) : data_(&data), parentIndex_(parentIndex) {}

const DisplayData* Bone::getCurrentDisplay() const {
    const int index = frame_.displayIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= data_->displays.size()) return nullptr;
    return &data_->displays[static_cast<std::size_t>(index)];
}

SpriteFrame* Bone::getCurrentDisplayFrame() const {
    const int index = frame_.displayIndex;
    // Checked against frames_ and not the displays, so the result is null until setDisplayFrames
    // has supplied frames.
    if (index < 0 || static_cast<std::size_t>(index) >= frames_.size()) return nullptr;
    return frames_[static_cast<std::size_t>(index)].get();
}

} // namespace engine
