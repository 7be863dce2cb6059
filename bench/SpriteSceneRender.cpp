// Frame cost of a busy scene drawn by the headless software renderer: 4 full-screen backgrounds (one
// opaque, three with transparent parts, as parallax layers are) and 200 small sprites from one sheet, a
// fifth of them turned and tinted. Arguments: render scale in percent (100 = 1080 x 1920). Reports the
// time per frame and the draw calls per frame (batches).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

RefPtr<Texture> background(int layer) {
    Image image;
    image.initWithColor(1080, 1920, {0, 0, 0, 0});
    for (int y = 0; y < 1920; ++y) {
        for (int x = 0; x < 1080; ++x) {
            const auto shade = static_cast<std::uint8_t>((x + y + layer * 50) & 0xff);
            // Layer 0 is opaque sky; the others cover a band each and are clear elsewhere.
            const bool covered = layer == 0 || (y / 480) == layer;
            image.setPixel(x, y,
                           covered ? Color4B{shade, static_cast<std::uint8_t>(layer * 60), 120, 255}
                                   : Color4B{0, 0, 0, 0});
        }
    }
    return Texture::createWithImage(std::move(image));
}

RefPtr<Texture> sheet() {
    Image image;
    image.initWithColor(256, 256, {0, 0, 0, 0});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Round pictures on a clear ground, as sprites are.
            const int dx = x % 64 - 32;
            const int dy = y % 64 - 32;
            if (dx * dx + dy * dy < 30 * 30)
                image.setPixel(x, y, {255, static_cast<std::uint8_t>(x), 80, 255});
        }
    }
    return Texture::createWithImage(std::move(image));
}

void SpriteSceneFrame(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    auto renderer =
        SdlRenderer::createOffscreen(static_cast<int>(1080 * scale), static_cast<int>(1920 * scale));
    renderer->setTextureScale(scale);
    Director* director = Director::getInstance();
    director->setFrameSize(renderer->getOutputSize());
    director->setDesignResolutionSize({1080, 1920}, ResolutionPolicy::ShowAll);
    Random::seed(7);
    {
        AutoreleasePool pool;
        Scene* scene = Scene::create();
        for (int layer = 0; layer < 4; ++layer) {
            Sprite* bg = Sprite::createWithTexture(background(layer).get());
            bg->setPosition(540, 960);
            scene->addChild(bg);
        }
        RefPtr<Texture> page = sheet();
        for (int i = 0; i < 200; ++i) {
            Sprite* sprite =
                Sprite::createWithTexture(page.get(), Rect(static_cast<float>((i % 4) * 64),
                                                           static_cast<float>((i / 4 % 4) * 64), 64, 64));
            sprite->setPosition(Random::random01() * 1080.0f, Random::random01() * 1920.0f);
            if (i % 5 == 0) {
                sprite->setRotation(Random::random01() * 360.0f);
                sprite->setColor({255, 160, 160});
            }
            scene->addChild(sprite);
        }
        director->runWithScene(scene);
        director->step(0.0f);
    }
    for (auto _ : state)
        director->drawScene(*renderer);
    state.counters["draw_calls_per_frame"] = renderer->getDrawCallCount();
    Director::destroyInstance();
}
BENCHMARK(SpriteSceneFrame)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
