/*
 * Walks the scene tree from a root node and turns it into nested JSON objects, children in the
 * order the node lists them. toJson() handles the null root and the final text, while describe()
 * calls itself for each child and takes class names from className().
 */
#include "desktop/SceneDump.h"

#include "engine/scene/LabelProtocol.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeinfo>

namespace desktop {

namespace {
// Widened to double before rounding, so 12.346 is written as 12.35 without float digits trailing
// behind it.
double rounded(float value) {
    return std::round(static_cast<double>(value) * 100.0) / 100.0;
}

nlohmann::json describe(const engine::Node& node) {
    const engine::AffineTransform toWorld = node.nodeToWorldTransform();
    const engine::Point anchor = toWorld.apply(node.getAnchorPointInPoints());
    const engine::Rect box = toWorld.apply(engine::Rect({}, node.getContentSize()));
    nlohmann::json json = {
        {"class", SceneDump::className(node)},
        {"tag", node.getTag()},
        {"z", node.getZOrder()},
        {"x", rounded(anchor.x)},
        {"y", rounded(anchor.y)},
        {"box",
         {rounded(box.getMinX()), rounded(box.getMinY()), rounded(box.getMaxX()), rounded(box.getMaxY())}},
        {"visible", node.isVisible()},
        {"opacity", node.getOpacity()},
    };
    // Two separate tests rather than a chain, so a node that is both a sprite and a label gets
    // both keys, and other nodes get neither.
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node))
        json["frame"] = sprite->getFrameName();
    if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(&node))
        json["text"] = label->getString();
    nlohmann::json children = nlohmann::json::array();
    for (const engine::Node* child : node.getChildren())
        children.push_back(describe(*child));
    json["children"] = std::move(children);
    return json;
}
} // namespace

std::string SceneDump::className(const engine::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // The last "::" counts, so "engine::Sprite" becomes "Sprite"; a name without one is kept
    // whole.
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string SceneDump::toJson(const engine::Node* root) {
    if (root == nullptr) return "null";
    // Replacement characters keep one bad byte in a frame name from aborting the whole dump.
    return describe(*root).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace desktop
