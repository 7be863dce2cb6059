#pragma once

#include "engine/actions/MoveBy.h"

namespace engine {

// Moves the node to a position (design points) over the duration.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Point& position);
    void startWithTarget(Node* target) override;
    void retarget(float duration, const Point& position) override {
        duration_ = duration;
        end_ = position;
    }

private:
    MoveTo(float duration, const Point& position) : MoveBy(duration, {}), end_(position) {}

    Point end_;
};

} // namespace engine
