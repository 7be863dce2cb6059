/*
 * Blends a node's colour linearly from the one read at the start.
 */
#include "engine/actions/TintTo.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    auto* action = new TintTo(duration, Color3B{red, green, blue});
    action->autorelease();
    return action;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float progress) {
    // The subtraction happens in int, so a falling channel works: 200 to 100 at half way gives
    // 150. Rounding to nearest avoids the downward bias of plain truncation.
    auto channel = [progress](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * progress));
    };
    target_->setColor({channel(start_.r, end_.r), channel(start_.g, end_.g), channel(start_.b, end_.b)});
}

} // namespace engine
