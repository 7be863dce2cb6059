#pragma once

#include "engine/actions/ActionInterval.h"

#include <cstdint>

namespace engine {

// Changes the node's opacity to the given value (0..255) over the duration, from its opacity at the start.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    void update(float progress) override;

    std::uint8_t start_ = 255;
    std::uint8_t end_;
};

} // namespace engine
