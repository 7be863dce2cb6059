#pragma once

#include "engine/scene/Layer.h"

namespace testsupport {

// Stands in for whatever lies under a screen under test: a layer that claims and counts every touch that
// reaches it, at the given priority (a plain layer's by default). Autoreleased, like any layer.
class TouchCountingLayer : public engine::Layer {
public:
    static TouchCountingLayer* create() {
        auto* layer = new TouchCountingLayer();
        return finishCreate(layer, layer->init());
    }
    static TouchCountingLayer* create(int priority) {
        TouchCountingLayer* layer = create();
        if (layer != nullptr) layer->setTouchPriority(priority);
        return layer;
    }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override {
        ++touches;
        return true;
    }

    int touches = 0;
};

} // namespace testsupport
