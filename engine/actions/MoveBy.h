#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Point.h"

namespace engine {

// Moves the node by an offset (design points) over the duration, from where it is when the move starts.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Point& delta);
    void startWithTarget(Node* target) override;
    // A new duration and offset for the next run (for a MoveTo: the position to move to). Not while it
    // runs; a sequence holding it takes the new duration with Sequence::retime.
    virtual void retarget(float duration, const Point& point) {
        duration_ = duration;
        delta_ = point;
    }

protected:
    MoveBy(float duration, const Point& delta) : ActionInterval(duration), delta_(delta) {}
    void update(float progress) override;

    Point delta_;
    Point start_;
};

} // namespace engine
