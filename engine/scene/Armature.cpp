/*
 * Builds a bone tree from registered armature data and draws it. Initialisation looks up the file,
 * orders the bones so that parents come before children, and poses them once. From then on
 * update() advances the animation and calls updateBones(), which samples the movement for each
 * bone, chains the transforms from parent to child and sorts the drawing order. draw() and
 * displayBounds() read that stored result, so they show the pose of the last updateBones(). The
 * shared file data is held by the armature because pivots_ and the animation point into it.
 */
#include "engine/scene/Armature.h"

#include "engine/base/Log.h"
#include "engine/render/TexturedQuad.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>

namespace engine {

namespace {

std::string withoutExtension(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Multiplies two channels as fractions of 255, rounded to nearest: 255 leaves the other value
// unchanged, and 128 with 128 gives 16511 / 255 = 64.
std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

} // namespace

Armature* Armature::create(const std::string& name) {
    auto* armature = new Armature();
    return finishCreate(armature, armature->initWithName(name));
}

bool Armature::initWithName(const std::string& name) {
    name_ = name;
    ignoreAnchorPointForPosition(true);
    file_ = ArmatureDataManager::getInstance().getFileDataForArmature(name);
    if (!file_) {
        ENGINE_LOG("Armature %s is not registered", name.c_str());
        // An animation without data lets update() and updateBones() use animation_ without a null
        // check.
        animation_ = std::make_unique<ArmatureAnimation>(nullptr);
        return true;
    }
    // The manager returned this file because it contains an armature of this name, so data is
    // found here; among duplicates the last wins.
    const ArmatureData* data = nullptr;
    for (const ArmatureData& a : file_->armatures) {
        if (a.name == name) data = &a;
    }
    const AnimationData* animation = nullptr;
    for (const AnimationData& a : file_->animations) {
        if (a.name == name) animation = &a;
    }
    animation_ = std::make_unique<ArmatureAnimation>(animation);
    for (const TextureData& t : file_->textures)
        pivots_[t.name] = &t;

    // Depth of each bone in the tree; a missing parent makes a root, a cycle is cut where it closes.
    const auto& boneData = data->bones;
    const std::size_t count = boneData.size();
    std::map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < count; ++i)
        byName.emplace(boneData[i].name, i);
    std::vector<int> parent(count, -1);
    std::vector<std::size_t> depth(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const auto it = byName.find(boneData[i].parent);
        if (it != byName.end() && it->second != i) parent[i] = static_cast<int>(it->second);
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t d = 0;
        // A chain without a cycle has fewer than count steps, so passing count proves one. With
        // two bones naming each other, the first reaches 3 steps, is made a root at depth 0, and
        // the second then gets depth 1.
        for (int p = parent[i]; p >= 0 && d <= count; p = parent[static_cast<std::size_t>(p)])
            ++d;
        if (d > count) parent[i] = -1, d = 0;
        depth[i] = d;
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    // updateBones() relies on this order to find a parent's transform ready; equal depths keep
    // their file order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
    std::vector<int> newIndex(count, -1);
    for (std::size_t i = 0; i < count; ++i)
        newIndex[order[i]] = static_cast<int>(i);

    bones_.reserve(count);
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    for (std::size_t i : order) {
        const int p = parent[i];
        // A bone whose parent is not above it (a cycle that was cut) becomes a root.
        const int parentIndex = p >= 0 && newIndex[static_cast<std::size_t>(p)] < newIndex[i]
                                    ? newIndex[static_cast<std::size_t>(p)]
                                    : -1;
        Bone bone(boneData[i], parentIndex);
        std::vector<RefPtr<SpriteFrame>> displayFrames;
        for (const DisplayData& display : boneData[i].displays) {
            // An empty name still adds a null entry, which keeps frame positions equal to display
            // indices.
            displayFrames.emplace_back(display.name.empty() ? nullptr
                                                            : frames.getSpriteFrameByName(display.name));
        }
        bone.setDisplayFrames(std::move(displayFrames));
        bones_.push_back(std::move(bone));
    }
    updateBones();
    return true;
}

Bone* Armature::getBone(const std::string& boneName) {
    for (Bone& bone : bones_) {
        if (bone.getName() == boneName) return &bone;
    }
    return nullptr;
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::update(float dt) {
    animation_->update(dt);
    updateBones();
}

void Armature::updateBones() {
    const MovementData* movement = animation_->getCurrentMovement();
    const float frame = animation_->getCurrentFrame();
    for (Bone& bone : bones_) {
        const MovementBoneData* track = movement ? movement->getBone(bone.getName()) : nullptr;
        // Without a track the default frame applies: no offset, scale 1 and display 0.
        bone.setFrame(track ? track->sample(frame) : FrameData{});
        AffineTransform world = bone.getPose().toTransform();
        if (bone.getParentIndex() >= 0) {
            // Applies the bone's own pose first, then the parent's transform, which this same pass
            // has already set.
            world = world.concat(bones_[static_cast<std::size_t>(bone.getParentIndex())].getWorldTransform());
        }
        bone.setWorldTransform(world);
    }
    drawOrder_.resize(bones_.size());
    for (std::size_t i = 0; i < bones_.size(); ++i)
        drawOrder_[i] = i;
    // An insertion sort: stable like std::stable_sort, but without its scratch buffer, so a playing
    // armature allocates nothing per frame; an armature has a handful of bones.
    for (std::size_t i = 1; i < drawOrder_.size(); ++i) {
        const std::size_t moving = drawOrder_[i];
        std::size_t j = i;
        // The strict comparison leaves ties in bones_ order. Z values 2, 1, 1 turn the order 0, 1,
        // 2 into 1, 2, 0.
        for (; j > 0 && bones_[moving].getZOrder() < bones_[drawOrder_[j - 1]].getZOrder(); --j)
            drawOrder_[j] = drawOrder_[j - 1];
        drawOrder_[j] = moving;
    }
}

Rect Armature::displayRect(const SpriteFrame& frame, const DisplayData& display) const {
    Point pivot(0.5f, 0.5f);
    if (const auto it = pivots_.find(withoutExtension(display.name)); it != pivots_.end()) {
        pivot = {it->second->pivotX, it->second->pivotY};
    }
    const Size& untrimmed = frame.getOriginalSize();
    const Size& trimmed = frame.getRect().size;
    // The pivot is measured on the untrimmed picture, while the rectangle covers the trimmed part.
    // With untrimmed width 100, trimmed width 60, offset 5 and pivot 0.5, the left edge is -50 +
    // 20 + 5 = -25.
    const Point lowerLeft(
        -pivot.x * untrimmed.width + (untrimmed.width - trimmed.width) / 2.0f + frame.getOffset().x,
        -pivot.y * untrimmed.height + (untrimmed.height - trimmed.height) / 2.0f + frame.getOffset().y);
    return Rect(lowerLeft, trimmed);
}

// Colour is not considered, so a fully transparent bone still widens the box.
Rect Armature::displayBounds() const {
    Rect bounds;
    for (const Bone& bone : bones_) {
        SpriteFrame* frame = bone.getCurrentDisplayFrame();
        const DisplayData* display = bone.getCurrentDisplay();
        if (!frame || !display) continue;
        const AffineTransform toArmature = display->skin.toTransform().concat(bone.getWorldTransform());
        bounds = bounds.unionWithRect(toArmature.apply(displayRect(*frame, *display)));
    }
    return bounds;
}

void Armature::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) {
    if (displayed.a == 0) return;
    for (std::size_t index : drawOrder_) {
        const Bone& bone = bones_[index];
        SpriteFrame* frame = bone.getCurrentDisplayFrame();
        const DisplayData* display = bone.getCurrentDisplay();
        if (!frame || !display) continue;
        const Color4B& tint = bone.getFrame().color;
        const Color4B color(multiply(displayed.r, tint.r), multiply(displayed.g, tint.g),
                            multiply(displayed.b, tint.b), multiply(displayed.a, tint.a));
        if (color.a == 0) continue;
        // From the display's space through its skin, the bone and the armature's transform, in
        // that order.
        const AffineTransform toFrame =
            display->skin.toTransform().concat(bone.getWorldTransform()).concat(transform);
        Vertex quad[4];
        TexturedQuad(frame->getTexture(), frame->getRect(), frame->isRotated())
            .fill(quad, toFrame, displayRect(*frame, *display), color);
        renderer.drawQuad(frame->getTexture(), quad, BlendMode::Normal);
    }
}

} // namespace engine
