// One Director frame of a scene holding 1,000 nodes that each run a repeating sequence, drawn to a renderer
// that only counts quads. Reports the time per frame and the heap allocations per frame (expected 0).

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/render/NullRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

constexpr int kGroups = 40;
constexpr int kNodesPerGroup = 24; // 40 groups + 960 leaves = 1,000 nodes

// The benchmark library may call this function several times while it settles on an iteration
// count, so the whole scene is built anew on each call, outside the timed loop. The scene root is
// not in the node count.
void NodeTreeFrame(benchmark::State& state) {
    Director::destroyInstance();
    Director* director = Director::getInstance();
    director->setDesignResolutionSize({1080, 1920}, ResolutionPolicy::ShowAll);
    // The Director keeps only a pointer to this local renderer, so it is destroyed at the end of
    // the function, before the renderer goes out of scope.
    NullRenderer renderer;
    director->setRenderer(&renderer);
    Scene* scene = Scene::create();
    int nodes = 0;
    for (int g = 0; g < kGroups; ++g) {
        Node* group = Node::create();
        // Eight columns by five rows, with the row from integer division: group 39 lands in column
        // 7, row 4, at (910, 1520).
        group->setPosition(static_cast<float>(g % 8) * 130.0f, static_cast<float>(g / 8) * 380.0f);
        scene->addChild(group, g % 3);
        ++nodes;
        group->runAction(RepeatForever::create(Sequence::create(
            RotateBy::create(0.5f, 10.0f), DelayTime::create(0.1f), RotateBy::create(0.5f, -10.0f))));
        for (int i = 0; i < kNodesPerGroup; ++i) {
            LayerColor* leaf = LayerColor::create(Color4B{200, 100, 50, 255}, 20, 20);
            leaf->setPosition(static_cast<float>(i % 6) * 20.0f, static_cast<float>(i / 6) * 20.0f);
            group->addChild(leaf, i % 2 == 0 ? -1 : 1);
            ++nodes;
            // The moves cancel and the fade returns to 255, so a leaf does not drift however long
            // the run. Cycles last from 1.0 s (i = 0) to 1.23 s (i = 23), which keeps the leaves
            // of a group out of step.
            leaf->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(0.3f + 0.01f * i, {12, 0}), FadeTo::create(0.2f, 128),
                                 MoveBy::create(0.3f, {-12, 0}), FadeTo::create(0.2f, 255))));
        }
    }
    director->runWithScene(scene);
    // 120 steps are 2 s, longer than the longest cycle of 1.23 s, so every sequence has started
    // over at least once before counting begins.
    for (int i = 0; i < 120; ++i)
        director->step(1.0f / 60); // past every first-cycle start-up

    long before = testsupport::allocationCount();
    for (auto _ : state)
        director->step(1.0f / 60);
    long allocated = testsupport::allocationCount() - before;

    state.counters["nodes"] = nodes;
    state.counters["quads"] = renderer.getDrawCallCount();
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    Director::destroyInstance();
}

} // namespace

BENCHMARK(NodeTreeFrame)->Unit(benchmark::kMicrosecond);
