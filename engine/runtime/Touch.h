#pragma once

#include "engine/base/Point.h"
#include "engine/base/Ref.h"

namespace engine {

// One finger (or the mouse) from down to up. Locations are design points, origin lower left.
class Touch : public Ref {
public:
    Touch(int id, const Point& location) { restart(id, location); }

    // A new finger down, for a touch object used again.
    void restart(int id, const Point& location) {
        id_ = id;
        start_ = previous_ = location_ = location;
    }

    int getID() const { return id_; }
    const Point& getLocation() const { return location_; }
    const Point& getPreviousLocation() const { return previous_; }
    const Point& getStartLocation() const { return start_; }
    Point getDelta() const { return location_ - previous_; }

    // A new location for a move: the current one becomes the previous one.
    void moveTo(const Point& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_ = 0;
    Point start_;
    Point previous_;
    Point location_;
};

} // namespace engine
