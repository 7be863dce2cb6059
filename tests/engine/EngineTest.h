#pragma once

#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace enginetest {

constexpr float kFrame = 1.0f / 60.0f;

// A fresh Director for every test, with the 1080 x 1920 design space and a running scene.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::destroyInstance();
        director = engine::Director::getInstance();
        director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
        scene = engine::Scene::create();
        director->runWithScene(scene);
        director->step(0.0f); // the scene enters at the end of the first frame
    }
    void TearDown() override { engine::Director::destroyInstance(); }

    void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i)
            director->step(dt);
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr; // owned by the director
};

} // namespace enginetest
