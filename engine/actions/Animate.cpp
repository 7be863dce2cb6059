#include "engine/actions/Animate.h"

#include "engine/runtime/TimeEpsilon.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

#include <cmath>
#include <cstdint>

namespace engine {

Animate::Animate(Animation* animation) : ActionInterval(animation->getDuration()), animation_(animation) {}

Animate* Animate::create(Animation* animation) {
    if (animation == nullptr) return nullptr;
    auto* action = new Animate(animation);
    action->autorelease();
    return action;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalFrame_ = target->displayFrame();
    // No frame has index -1, so the first update after a restart sets its frame.
    shownIndex_ = -1;
}

void Animate::stop() {
    if (animation_->getRestoreOriginalFrame() && target_ != nullptr)
        target_->setDisplayFrame(originalFrame_.get());
    originalFrame_.reset();
    ActionInterval::stop();
}

void Animate::update(float progress) {
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    // 64 bits on every platform: an endless animation's frames times its loops (UINT_MAX) overflows a
    // 32-bit long (WebAssembly, 32-bit ARM) into a negative total that never shows a frame.
    const auto count = static_cast<std::int64_t>(frames.size());
    const std::int64_t total = count * static_cast<std::int64_t>(animation_->getLoops());
    std::int64_t index;
    double delay = animation_->getDelayPerUnit();
    if (progress >= 1.0f || delay <= 0.0) {
        index = count - 1;
    } else {
        // From the elapsed time rather than the progress, so frame boundaries fall on exact frame times.
        auto step = static_cast<std::int64_t>(std::floor((getElapsed() + kTimeEpsilon) / delay));
        index = (step < total ? step : total - 1) % count;
    }
    if (index == shownIndex_) return;
    shownIndex_ = index;
    target_->setDisplayFrame(frames[static_cast<std::size_t>(index)].get());
}

} // namespace engine
