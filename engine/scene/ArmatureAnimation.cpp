/*
 * Moves a frame position through the chosen movement. Both play methods end in start(), which
 * resets the position and also lifts a pause; update() then advances it until it wraps or
 * completes.
 */
#include "engine/scene/ArmatureAnimation.h"

#include <cmath>

namespace engine {

void ArmatureAnimation::play(const std::string& movementName, int, int, int loop) {
    if (!data_) return;
    for (const MovementData& movement : data_->movements) {
        if (movement.name == movementName) {
            start(movement, loop);
            return;
        }
    }
}

void ArmatureAnimation::playWithIndex(int index, int, int, int loop) {
    if (!data_ || index < 0 || static_cast<std::size_t>(index) >= data_->movements.size()) return;
    start(data_->movements[static_cast<std::size_t>(index)], loop);
}

void ArmatureAnimation::start(const MovementData& movement, int loop) {
    movement_ = &movement;
    frame_ = 0.0f;
    loop_ = loop < 0 ? movement.loop : loop != 0;
    complete_ = false;
    paused_ = false;
}

void ArmatureAnimation::stop() {
    movement_ = nullptr;
    frame_ = 0.0f;
    complete_ = false;
}

void ArmatureAnimation::update(float dt) {
    // The negated test also rejects a NaN step.
    if (!isPlaying() || !(dt > 0.0f)) return;
    const auto duration = static_cast<float>(movement_->duration);
    if (duration <= 0.0f) return; // a single pose
    frame_ += dt * kFramesPerSecond * movement_->speedScale * speedScale_;
    if (frame_ < duration) return;
    if (loop_) {
        // The remainder handles steps longer than one loop: with duration 40, frame 100 becomes
        // 20.
        frame_ = std::fmod(frame_, duration);
    } else {
        frame_ = duration;
        // Completion makes isPlaying() false, so the last frame stays until start() or stop().
        complete_ = true;
    }
}

} // namespace engine
