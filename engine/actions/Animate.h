#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/RefPtr.h"

#include <cstdint>

namespace engine {

class SpriteFrame;

// Plays an Animation on a node through Node::setDisplayFrame: frame i shows from i x delay to (i + 1) x
// delay of each loop, and the last frame stays once the animation ends, unless the animation restores
// the node's original frame (the one it showed when the animation started).
class Animate : public ActionInterval {
public:
    // Null for a null animation. The animation is retained.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }

    void startWithTarget(Node* target) override;
    void stop() override;

private:
    explicit Animate(Animation* animation);
    void update(float progress) override;

    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> originalFrame_;
    std::int64_t shownIndex_ = -1;
};

} // namespace engine
