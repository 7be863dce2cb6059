#pragma once

#include <string>

namespace engine {
class Node;
}

namespace desktop {

// The scene tree as one line of JSON for the test driver. Each node:
// {"class","tag","z","x","y","box","visible","opacity","frame"?,"children"}: class is the C++ class name
// without namespaces, x/y the world position of the anchor point, box the world bounding box
// [left,bottom,right,top], frame the sprite frame name or picture path. Positions are rounded to 0.01.
class SceneDump {
public:
    // "null" for no node.
    static std::string toJson(const engine::Node* root);
    static std::string className(const engine::Node& node);
};

} // namespace desktop
