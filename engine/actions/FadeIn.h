#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades from fully transparent to fully opaque, whatever the opacity was: a node shown with FadeIn
// appears from nothing.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    void startWithTarget(Node* target) override;

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

} // namespace engine
