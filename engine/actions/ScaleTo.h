#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Scales the node to the given x and y scale over the duration.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

protected:
    ScaleTo(float duration, float scaleX, float scaleY)
        : ActionInterval(duration), endX_(scaleX), endY_(scaleY) {}
    void update(float progress) override;

    float startX_ = 1.0f, startY_ = 1.0f;
    float endX_, endY_;
};

} // namespace engine
