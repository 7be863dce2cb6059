#pragma once

#include "engine/actions/Action.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <array>
#include <cstddef>

namespace game {

// A crossing's scroll of a layer's N nodes by half the visible width, and the layer's recycling step a
// moment later: built once (again only when the width changes) and run again at every crossing, so a
// crossing builds none of it.
template <std::size_t N> class CrossingScroll {
public:
    CrossingScroll(float moveTime, float recycleDelay) : fMoveTime(moveTime), fRecycleDelay(recycleDelay) {}

    // Builds the actions for this width unless they are built already; the layer calls it when it is set
    // up, so that its first crossing builds nothing either.
    template <typename Layer> void build(float width, void (Layer::*recycle)()) {
        if (pRecycle && fWidth == width) return;
        fWidth = width;
        for (auto& scroll : arrScrolls)
            scroll = engine::MoveBy::create(fMoveTime, {-width / 2, 0.0f});
        pRecycle = engine::Sequence::create(engine::DelayTime::create(fRecycleDelay),
                                            engine::CallFuncN::create([recycle](engine::Node* node) {
                                                (static_cast<Layer*>(node)->*recycle)();
                                            }));
    }

    template <typename Layer, typename Item>
    void run(Layer* layer, const std::array<Item*, N>& nodes, float width, void (Layer::*recycle)()) {
        build(width, recycle);
        for (std::size_t i = 0; i < N; ++i)
            nodes[i]->runAction(arrScrolls[i].get());
        layer->runAction(pRecycle.get());
    }

private:
    float fMoveTime;
    float fRecycleDelay;
    std::array<engine::RefPtr<engine::Action>, N> arrScrolls;
    engine::RefPtr<engine::Action> pRecycle;
    float fWidth = 0.0f;
};

} // namespace game
