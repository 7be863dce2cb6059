/*
 * Builds an animation's frame list, leaving out null frames, and works out its total length from
 * the stored timing.
 */
#include "engine/actions/Animation.h"

#include "engine/scene/SpriteFrame.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames)
        animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delayPerUnit);
    animation->setLoops(loops);
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame != nullptr) frames_.emplace_back(frame);
}

float Animation::getDuration() const {
    // Four frames at 0.25 s played twice last 2 s; no frames, no delay or zero loops give 0.
    return static_cast<float>(frames_.size()) * delayPerUnit_ * static_cast<float>(loops_);
}

} // namespace engine
