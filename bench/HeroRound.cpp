// The hero through bounces and crossings, one physics step and one engine frame per iteration, the way the
// round loop drives it: time per frame, and heap allocations per frame (the bounce and the crossing build
// their short action sequences; everything else, the animations included, is built once per hero).

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/kit/Hero.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void addFrames(engine::Texture* texture) {
    auto& cache = engine::SpriteFrameCache::getInstance();
    auto add = [&](const std::string& name) {
        cache.addSpriteFrame(engine::SpriteFrame::create(texture, engine::Rect(0, 0, 80, 100)), name);
    };
    for (const char* s :
         {"touch_1", "touch_2", "touch_3", "move_up", "move_down", "circle", "lose_1", "lose_2"})
        add(std::string("hero_1_") + s + ".png");
    for (int i = 0; i < 8; ++i)
        add("hero_d_1_" + std::to_string(i) + ".png");
    for (int i = 1; i <= 3; ++i)
        add("move_anim_" + std::to_string(i) + ".png");
    for (int i = 1; i <= 5; ++i)
        add("fail_" + std::to_string(i) + ".png");
}

// bounces: a round with a bounce and a crossing every 40 frames or so; without, a free flight (frames of
// plain motion only).
void heroFrames(benchmark::State& state, bool bounces) {
    engine::Director::destroyInstance();
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    director->step(0.0f);
    engine::Image image;
    image.initWithColor(128, 128, engine::Color4B{255, 255, 255, 255});
    addFrames(engine::Texture::createWithImage(std::move(image)));

    const float startY = 600.0f;
    game::Hero::setStartPos({270.0f, startY});
    game::Hero* hero = game::Hero::createHeroByIndex(1);
    scene->addChild(hero);
    hero->reset();
    hero->start();

    long frames = 0;
    const long before = testsupport::allocationCount();
    for (auto _ : state) {
        if (hero->isMoveable()) {
            const float y = hero->getPositionY() + hero->getVec();
            if (bounces && hero->getVec() < 0 && y <= startY) {
                hero->setPositionY(startY);
                hero->touchSpring();
            } else {
                hero->setPositionY(y);
                // Cross on the way up, once per bounce.
                if (bounces && hero->isRotateable() && hero->getVec() > 0 && y > startY + 200.0f)
                    hero->showCircleFrame();
            }
            hero->updateVec();
        }
        director->step(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(testsupport::allocationCount() - before) / static_cast<double>(frames));
    state.counters["crossings"] = static_cast<double>(hero->getCount());

    game::Hero::destroyInstance();
    engine::AutoreleasePool::defaultPool().clear();
    engine::Director::destroyInstance();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
}
void BM_HeroRoundFrame(benchmark::State& state) {
    heroFrames(state, true);
}
void BM_HeroFlightFrame(benchmark::State& state) {
    heroFrames(state, false);
}
BENCHMARK(BM_HeroRoundFrame);
BENCHMARK(BM_HeroFlightFrame);

} // namespace
