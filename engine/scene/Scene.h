#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of what the Director shows: window-sized, its lower-left corner at the origin.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

} // namespace engine
