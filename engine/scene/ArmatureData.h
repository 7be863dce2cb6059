#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color4B.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

// The data of skeletal animations as the ".ExportJson" files store it. Plain values: the reader fills
// them, the data manager keeps them, armatures read them.

// A bone's pose: position in design points, scale, skew in radians (kX and kY of the file), z order.
// A positive kX with kY = -kX turns the bone clockwise, the engine's rotation sense.
struct BonePose {
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float skewX = 0.0f;
    float skewY = 0.0f;
    int z = 0;

    // The pose as a transform of the bone's space into its parent's.
    AffineTransform toTransform() const;
    // This setup pose moved by a key-frame pose: offsets add, scales multiply.
    BonePose combinedWith(const BonePose& frame) const;
};

struct DisplayData {
    std::string name; // a sprite frame name
    int displayType = 0;
    BonePose skin;
};

struct BoneData {
    std::string name;
    std::string parent; // empty for a root bone
    BonePose pose;
    std::vector<DisplayData> displays;
};

struct ArmatureData {
    std::string name;
    std::vector<BoneData> bones; // parents may come after their children in the file
};

struct FrameData {
    int frameIndex = 0;
    int displayIndex = 0; // -1 hides the bone's display
    BonePose pose;
    bool tween = true; // interpolate towards the next key frame
    Color4B color;     // tint and alpha; white when the file gives none
};

struct MovementBoneData {
    std::string name;
    std::vector<FrameData> frames; // sorted by frameIndex

    // The bone's state at a frame position: between two key frames the earlier one's values when it does
    // not tween, else the linear blend of pose and colour; before the first key frame the first, after
    // the last the last. The display index never blends. A bone without frames gives a default frame.
    FrameData sample(float frame) const;
};

struct MovementData {
    std::string name;
    int duration = 0;        // frames ("dr")
    bool loop = true;        // "lp"
    float speedScale = 1.0f; // "sc": frames advance at 60 x speedScale per second
    int durationTo = 0;      // "to": blend-in frames from the previous movement
    int durationTween = 0;   // "drTW"
    std::vector<MovementBoneData> bones;

    const MovementBoneData* getBone(const std::string& boneName) const;
};

struct AnimationData {
    std::string name;
    std::vector<MovementData> movements; // in file order: "animation 0" is the first
};

// Pivot of a display picture within its frame, 0..1 from the lower left ("texture_data").
struct TextureData {
    std::string name;
    float width = 0.0f;
    float height = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
};

// Everything one ".ExportJson" file holds.
struct ArmatureFileData {
    float contentScale = 1.0f;
    std::vector<ArmatureData> armatures;
    std::vector<AnimationData> animations;
    std::vector<TextureData> textures;
    std::vector<std::string> configFilePaths; // sprite sheets, relative to the file's folder
};

} // namespace engine
