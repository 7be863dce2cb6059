/*
 * Turns the JSON text of a skeletal-animation file into an ArmatureFileData. parse builds the JSON
 * tree first, then walks its top-level arrays, handing bones to readBone and movements to
 * readMovement, which share readPose. Fields are read through small helpers that check presence
 * and type before converting, so a bad field yields a default and not an exception. Everything
 * kept is copied out of the tree, which is gone once parse returns.
 */
#include "engine/scene/ArmatureDataReader.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using Json = nlohmann::json;

// A number written as a string, such as "3", is not converted: it takes the fallback, like a
// missing key.
float number(const Json& object, const char* key, float fallback) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return fallback;
    const auto value = it->get<double>();
    return std::isfinite(value) ? static_cast<float>(value) : fallback;
}

int integer(const Json& object, const char* key, int fallback) {
    const float value = number(object, key, static_cast<float>(fallback));
    // Out-of-range values would make the conversion undefined.
    if (!(value > -1e9f && value < 1e9f)) return fallback;
    // Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3;
    // a plain cast would cut both towards zero.
    return static_cast<int>(std::lround(value));
}

bool boolean(const Json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    // Accepts flags written as numbers: 0 is false, anything else true.
    if (it->is_number()) return it->get<double>() != 0.0;
    return fallback;
}

std::string text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The array under key, or an empty one; a caller iterating it skips elements that are not objects.
const Json& array(const Json& object, const char* key) {
    // Static because a reference is returned: a local empty array would be gone before the
    // caller's loop began. The other result points into object, so it is valid only as long as the
    // tree is.
    static const Json empty = Json::array();
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

// Scales default to 1 and the rest to 0, so an object without pose fields leaves position, skew
// and size unchanged.
BonePose readPose(const Json& o) {
    BonePose pose;
    pose.x = number(o, "x", 0.0f);
    pose.y = number(o, "y", 0.0f);
    pose.scaleX = number(o, "cX", 1.0f);
    pose.scaleY = number(o, "cY", 1.0f);
    pose.skewX = number(o, "kX", 0.0f);
    pose.skewY = number(o, "kY", 0.0f);
    pose.z = integer(o, "z", 0);
    return pose;
}

std::uint8_t channel(const Json& o, const char* key) {
    // Clamping comes before the narrowing cast: 300 becomes 255 and -5 becomes 0, where the cast
    // alone would wrap 300 to 44. A missing channel counts as 255.
    return static_cast<std::uint8_t>(std::clamp(integer(o, key, 255), 0, 255));
}

Color4B readColor(const Json& frame) {
    const auto it = frame.find("color");
    if (it == frame.end()) return {};
    const Json* c = &*it;
    // Steps into the first element of the array form. An empty array stays as it is and fails the
    // object test below, which gives the default colour.
    if (c->is_array() && !c->empty()) c = &(*c)[0];
    if (!c->is_object()) return {};
    return {channel(*c, "r"), channel(*c, "g"), channel(*c, "b"), channel(*c, "a")};
}

BoneData readBone(const Json& o) {
    BoneData bone;
    bone.name = text(o, "name");
    bone.parent = text(o, "parent");
    bone.pose = readPose(o);
    for (const auto& d : array(o, "display_data")) {
        if (!d.is_object()) continue;
        DisplayData display;
        display.name = text(d, "name");
        display.displayType = integer(d, "displayType", 0);
        const Json& skins = array(d, "skin_data");
        // Only the first skin entry is used; without one the display keeps its default skin pose.
        if (!skins.empty() && skins[0].is_object()) display.skin = readPose(skins[0]);
        // Order matters here: a key frame's displayIndex is a position in this list.
        bone.displays.push_back(std::move(display));
    }
    return bone;
}

MovementData readMovement(const Json& o) {
    MovementData movement;
    movement.name = text(o, "name");
    movement.duration = std::max(0, integer(o, "dr", 0));
    movement.loop = boolean(o, "lp", true);
    movement.speedScale = number(o, "sc", 1.0f);
    // Catches zero and negative scales, which would otherwise stop or reverse playback.
    if (!(movement.speedScale > 0.0f)) movement.speedScale = 1.0f;
    movement.durationTo = std::max(0, integer(o, "to", 0));
    movement.durationTween = std::max(0, integer(o, "drTW", 0));
    for (const auto& b : array(o, "mov_bone_data")) {
        if (!b.is_object()) continue;
        MovementBoneData bone;
        bone.name = text(b, "name");
        for (const auto& f : array(b, "frame_data")) {
            if (!f.is_object()) continue;
            FrameData frame;
            frame.frameIndex = integer(f, "fi", 0);
            // A frame without "dI" shows display 0; hiding the bone takes an explicit index
            // outside the list, such as -1.
            frame.displayIndex = integer(f, "dI", 0);
            frame.pose = readPose(f);
            frame.tween = boolean(f, "tweenFrame", true);
            frame.color = readColor(f);
            bone.frames.push_back(frame);
        }
        // The stable sort keeps frames that share an index in file order, so the result does not
        // depend on the library's sort.
        std::stable_sort(bone.frames.begin(), bone.frames.end(),
                         [](const FrameData& l, const FrameData& r) { return l.frameIndex < r.frameIndex; });
        movement.bones.push_back(std::move(bone));
    }
    return movement;
}

} // namespace

std::optional<ArmatureFileData> ArmatureDataReader::parse(std::string_view source, const std::string& path) {
    // With exceptions turned off, malformed text comes back as a discarded value, which is tested
    // before anything is read from it.
    const Json root = Json::parse(source.begin(), source.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        ENGINE_LOG("Armature file %s is not a JSON object", path.c_str());
        return std::nullopt;
    }
    ArmatureFileData file;
    file.contentScale = number(root, "content_scale", 1.0f);
    for (const auto& a : array(root, "armature_data")) {
        if (!a.is_object()) continue;
        ArmatureData armature;
        armature.name = text(a, "name");
        for (const auto& b : array(a, "bone_data")) {
            if (b.is_object()) armature.bones.push_back(readBone(b));
        }
        file.armatures.push_back(std::move(armature));
    }
    for (const auto& a : array(root, "animation_data")) {
        if (!a.is_object()) continue;
        AnimationData animation;
        animation.name = text(a, "name");
        for (const auto& m : array(a, "mov_data")) {
            if (m.is_object()) animation.movements.push_back(readMovement(m));
        }
        file.animations.push_back(std::move(animation));
    }
    for (const auto& t : array(root, "texture_data")) {
        if (!t.is_object()) continue;
        file.textures.push_back({text(t, "name"), number(t, "width", 0.0f), number(t, "height", 0.0f),
                                 number(t, "pX", 0.5f), number(t, "pY", 0.5f)});
    }
    for (const auto& p : array(root, "config_file_path")) {
        if (p.is_string()) file.configFilePaths.push_back(p.get<std::string>());
    }
    return file;
}

} // namespace engine
