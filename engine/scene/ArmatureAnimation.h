#pragma once

#include "engine/scene/ArmatureData.h"

#include <string>

namespace engine {

// Plays the movements of one armature's animation data: a frame position that advances at
// 60 x the movement's speed scale x the animation's own speed scale frames per second, wrapping at the
// movement's duration when it loops and stopping at its end (complete) when it does not. Switching
// movements starts the new one at frame 0 (no blending from the previous pose).
class ArmatureAnimation {
public:
    static constexpr float kFramesPerSecond = 60.0f;

    // data may be null (an armature without animation): nothing plays.
    explicit ArmatureAnimation(const AnimationData* data) : data_(data) {}

    // durationTo and durationTween are accepted for the callers' sake; loop -1 keeps the movement's own
    // setting, 0 plays once, 1 loops. An unknown name changes nothing.
    void play(const std::string& movementName, int durationTo = -1, int durationTween = -1, int loop = -1);
    // "Play animation 0": the first movement of the data.
    void playWithIndex(int index, int durationTo = -1, int durationTween = -1, int loop = -1);
    void playByIndex(int index) { playWithIndex(index); }
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    void stop();

    void setSpeedScale(float scale) { speedScale_ = scale > 0.0f ? scale : 0.0f; }
    float getSpeedScale() const { return speedScale_; }

    void update(float dt);

    const MovementData* getCurrentMovement() const { return movement_; }
    std::string getCurrentMovementID() const { return movement_ ? movement_->name : std::string(); }
    float getCurrentFrame() const { return frame_; }
    bool isPlaying() const { return movement_ && !complete_ && !paused_; }
    bool isComplete() const { return complete_; }
    int getMovementCount() const { return data_ ? static_cast<int>(data_->movements.size()) : 0; }

private:
    void start(const MovementData& movement, int loop);

    const AnimationData* data_;
    const MovementData* movement_ = nullptr;
    float frame_ = 0.0f;
    float speedScale_ = 1.0f;
    bool loop_ = false;
    bool complete_ = false;
    bool paused_ = false;
};

} // namespace engine
