#pragma once

#include "engine/base/Rect.h"

namespace engine {

// A clip in whole output pixels (origin upper left, y down): what a renderer's scissor takes.
struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;

    // The whole pixels a rectangle of frame pixels touches, cut to outer when there is one (a clip inside
    // another); empty, not negative, where they do not meet.
    static ClipRect covering(const Rect& framePixels, const ClipRect* outer);
};

} // namespace engine
