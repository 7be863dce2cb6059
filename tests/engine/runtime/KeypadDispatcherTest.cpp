/*
 * Checks who hears the back key: each registered delegate once, in the order added, even when a
 * delegate changes the list while the key is being dispatched. The first tests use a dispatcher of
 * their own with plain recorders. The last uses the Director's dispatcher and a layer, which is
 * registered only while it runs in a scene.
 */
#include "engine/runtime/KeypadDispatcher.h"

#include "engine/runtime/KeypadDelegate.h"
#include "engine/scene/Layer.h"
#include "tests/engine/EngineTest.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

class BackRecorder : public KeypadDelegate {
public:
    BackRecorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void keyBackClicked() override {
        log_->push_back(name_);
        if (onBack) onBack();
    }
    std::function<void()> onBack;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST(KeypadDispatcherTest, EveryDelegateGetsTheBackKeyInOrderAdded) {
    std::vector<std::string> log;
    KeypadDispatcher keys;
    BackRecorder a("a", &log), b("b", &log);
    keys.addDelegate(&a);
    keys.addDelegate(&b);
    // Adding a delegate twice changes nothing: the log shows a once, in its first place.
    keys.addDelegate(&a);
    keys.dispatchBackClicked();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST(KeypadDispatcherTest, RemovedDuringDispatchIsNotCalledAddedWaitsForTheNextKey) {
    std::vector<std::string> log;
    KeypadDispatcher keys;
    BackRecorder a("a", &log), c("c", &log);
    auto b = std::make_unique<BackRecorder>("b", &log);
    keys.addDelegate(&a);
    keys.addDelegate(b.get());
    a.onBack = [&] {
        // Destroying b is enough to take it off the list; the dispatch under way must skip it
        // rather than call a dead object.
        b.reset();
        keys.addDelegate(&c);
    };
    keys.dispatchBackClicked();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    // Without this the second key would run the hook again and add c once more.
    a.onBack = nullptr;
    keys.dispatchBackClicked();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "c"}));
}

// The count lives outside the layer, because the layer is destroyed by its own handler and the
// test reads the count afterwards.
class BackLayer : public Layer {
public:
    static BackLayer* create(int* backs) {
        auto* layer = new BackLayer(backs);
        return finishCreate(layer, layer->init());
    }
    void keyBackClicked() override {
        ++*backs_;
        removeFromParent();
    }

private:
    explicit BackLayer(int* backs) : backs_(backs) {}
    int* backs_;
};

class LayerKeypadTest : public enginetest::EngineTest {};

TEST_F(LayerKeypadTest, KeypadEnabledLayerGetsTheBackKeyWhileRunning) {
    int backs = 0;
    BackLayer* layer = BackLayer::create(&backs);
    layer->setKeypadEnabled(true);
    KeypadDispatcher* keys = director->getKeypadDispatcher();
    keys->dispatchBackClicked();
    // The layer is enabled but not yet in a running scene, so the key passes it by.
    EXPECT_EQ(backs, 0);
    scene->addChild(layer);
    // The step drains the pool and leaves the scene with the only reference, so that removal
    // really destroys the layer.
    frames(1);
    keys->dispatchBackClicked(); // removes and destroys itself during the call
    keys->dispatchBackClicked();
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace
