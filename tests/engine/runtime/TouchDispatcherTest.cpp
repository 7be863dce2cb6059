/*
 * Checks how touches are handed to delegates. A new touch is offered by priority, lowest number
 * first and the later added first among equals, until a delegate both claims and swallows it;
 * moves and the end then go only to those that claimed it. Delegates can be removed or destroyed
 * during a dispatch and are skipped at once, while added ones wait for the next touch. The last
 * test runs the same rules through a layer, which registers itself while it is running.
 */
#include "engine/runtime/TouchDispatcher.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDelegate.h"
#include "engine/scene/Layer.h"
#include "tests/engine/EngineTest.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Logs each call under its own name before running the hook, so an entry is there even if the hook
// removes or destroys delegates. The claims flag is what it answers to a new touch.
class Recorder : public TouchDelegate {
public:
    Recorder(std::string name, std::vector<std::string>* log, bool claims = true)
        : name_(std::move(name)), log_(log), claims_(claims) {}
    bool ccTouchBegan(Touch*, Event*) override {
        log_->push_back(name_ + " began");
        if (onBegan) onBegan();
        return claims_;
    }
    void ccTouchMoved(Touch* t, Event*) override {
        log_->push_back(name_ + " moved " + std::to_string(static_cast<int>(t->getLocation().x)));
    }
    void ccTouchEnded(Touch*, Event*) override { log_->push_back(name_ + " ended"); }
    void ccTouchCancelled(Touch*, Event*) override { log_->push_back(name_ + " cancelled"); }

    std::function<void()> onBegan;

private:
    std::string name_;
    std::vector<std::string>* log_;
    bool claims_;
};

// Members are destroyed in reverse order, so the dispatcher goes before the log. Recorders are
// locals of the test body and leave before either.
class TouchDispatcherTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    TouchDispatcher dispatcher;
};

struct OrderCase {
    const char* name;
    struct Reg {
        const char* name;
        int priority;
        bool swallows;
        bool claims;
    };
    std::vector<Reg> registrations; // in the order added
    std::vector<std::string> expected;
};

TEST_F(TouchDispatcherTest, PriorityOrderSwallowAndLaterAddedFirst) {
    // Stopping a touch takes both flags. In the third case menu at -129 is asked first and
    // declines, modal at -128 claims and swallows, and under at 0 hears nothing. In the fourth b
    // claims without swallowing, so a is asked as well. In the last, prompt and result are equal
    // at -128, and prompt, added later, gets the touch first.
    const OrderCase cases[] = {
        {"lower priority first",
         {{"a", 0, false, false}, {"b", -128, false, false}, {"c", 10, false, false}},
         {"b began", "a began", "c began"}},
        {"equal priority: the later one first",
         {{"a", -128, false, false}, {"b", -128, false, false}},
         {"b began", "a began"}},
        {"a swallowing claim stops the touch",
         {{"under", 0, false, true}, {"modal", -128, true, true}, {"menu", -129, true, false}},
         {"menu began", "modal began"}},
        {"a claim that does not swallow passes on",
         {{"a", 0, false, true}, {"b", -1, false, true}},
         {"b began", "a began"}},
        {"declining does not swallow",
         {{"a", 0, true, true}, {"b", -1, true, false}},
         {"b began", "a began"}},
        {"later prompt over an equal modal screen",
         {{"result", -128, true, true}, {"prompt", -128, true, true}, {"menu", -129, true, false}},
         {"menu began", "prompt began"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        std::vector<std::unique_ptr<Recorder>> recorders;
        for (const auto& reg : c.registrations) {
            // Held by pointer so that a recorder keeps its address, which the dispatcher stores,
            // when the vector grows.
            recorders.push_back(std::make_unique<Recorder>(reg.name, &log, reg.claims));
            dispatcher.addTargetedDelegate(recorders.back().get(), reg.priority, reg.swallows);
        }
        dispatcher.touchBegan(0, {1, 1});
        EXPECT_EQ(log, c.expected);
        // Ends touch 0 so that the id is free for the next case. What it logs comes after the
        // check and is cleared at the start of the next round.
        dispatcher.touchCancelled(0, {1, 1});
    } // the recorders remove themselves as they go
}

TEST_F(TouchDispatcherTest, ClaimerAloneGetsMovesAndTheEnd) {
    Recorder claimer("claimer", &log, true), decliner("decliner", &log, false);
    dispatcher.addTargetedDelegate(&claimer, 0, false);
    // At -1 the decliner is asked first. Having declined, it hears no more of this touch.
    dispatcher.addTargetedDelegate(&decliner, -1, false);
    dispatcher.touchBegan(3, {10, 10});
    dispatcher.touchMoved(3, {20, 10});
    dispatcher.touchMoved(4, {99, 99}); // not down: ignored
    dispatcher.touchEnded(3, {30, 10});
    dispatcher.touchEnded(3, {30, 10}); // already up
    EXPECT_EQ(log, (std::vector<std::string>{"decliner began", "claimer began", "claimer moved 20",
                                             "claimer ended"}));
}

TEST_F(TouchDispatcherTest, TouchKnowsWhereItStartedAndMoved) {
    struct Spy : TouchDelegate {
        bool ccTouchBegan(Touch*, Event*) override { return true; }
        void ccTouchMoved(Touch* t, Event*) override {
            start = t->getStartLocation();
            delta = t->getDelta();
        }
        Point start, delta;
    } spy;
    dispatcher.addTargetedDelegate(&spy, 0, true);
    dispatcher.touchBegan(0, {100, 200});
    dispatcher.touchMoved(0, {110, 190});
    dispatcher.touchMoved(0, {115, 185});
    EXPECT_EQ(spy.start, Point(100, 200));
    // The delta is taken from the previous move, not from the start: (115 - 110, 185 - 190) = (5,
    // -5). The start stays where the touch began.
    EXPECT_EQ(spy.delta, Point(5, -5));
}

TEST_F(TouchDispatcherTest, RemovalDuringDispatchTakesEffectAtOnce) {
    auto first = std::make_unique<Recorder>("first", &log, false);
    auto second = std::make_unique<Recorder>("second", &log, false);
    // Priority 0 puts second behind first at -1, so its turn is still to come when first destroys
    // it.
    dispatcher.addTargetedDelegate(second.get(), 0, false);
    dispatcher.addTargetedDelegate(first.get(), -1, false);
    first->onBegan = [&] {
        dispatcher.removeDelegate(first.get());
        second.reset(); // destroyed mid-dispatch: it unregisters itself
    };
    dispatcher.touchBegan(0, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"first began"}));
    EXPECT_FALSE(dispatcher.isRegistered(first.get()));
}

TEST_F(TouchDispatcherTest, DelegateAddedDuringDispatchJoinsFromTheNextTouch) {
    Recorder opener("opener", &log, false), prompt("prompt", &log, true);
    dispatcher.addTargetedDelegate(&opener, 0, true);
    // The opener declines, so nothing swallows the touch. The prompt misses it only because it was
    // added after the dispatch began.
    opener.onBegan = [&] { dispatcher.addTargetedDelegate(&prompt, 0, true); };
    dispatcher.touchBegan(0, {0, 0});
    dispatcher.touchEnded(0, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"opener began"}));
    log.clear();
    // Without this the next touch would run the hook again and try to add the prompt a second
    // time.
    opener.onBegan = nullptr;
    dispatcher.touchBegan(0, {0, 0});
    // At equal priority the later prompt is asked first, and by claiming and swallowing it keeps
    // the touch from the opener.
    EXPECT_EQ(log, (std::vector<std::string>{"prompt began"}));
}

TEST_F(TouchDispatcherTest, SecondBeganForTheSameIdCancelsTheFirst) {
    Recorder claimer("c", &log, true);
    dispatcher.addTargetedDelegate(&claimer, 0, true);
    dispatcher.touchBegan(0, {0, 0});
    // The end of the first touch never came, so its claimer is sent a cancel before the same id
    // begins again. A delegate can thus count on each claimed touch being closed.
    dispatcher.touchBegan(0, {5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"c began", "c cancelled", "c began"}));
}

// Layers register while running, and may remove themselves from their own handler.
class ModalLayer : public Layer {
public:
    static ModalLayer* create(std::vector<std::string>* log) {
        auto* layer = new ModalLayer(log);
        return finishCreate(layer, layer->init());
    }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        // Lower than the 0 of the recorder in the test, so the layer is asked first although it
        // was added later.
        setTouchPriority(-128);
        return true;
    }
    bool ccTouchBegan(Touch*, Event*) override {
        log_->push_back("modal began");
        removeFromParent(); // closes itself: the last reference goes during the call
        return true;
    }
    // The log is written to here as well, so it has to outlive the layer.
    ~ModalLayer() override { log_->push_back("modal destroyed"); }

private:
    explicit ModalLayer(std::vector<std::string>* log) : log_(log) {}
    std::vector<std::string>* log_;
};

class LayerTouchTest : public enginetest::EngineTest {
protected:
    std::vector<std::string> log;
};

TEST_F(LayerTouchTest, LayerRegistersWhileRunningAndSurvivesClosingItself) {
    TouchDispatcher* touches = director->getTouchDispatcher();
    Recorder below("below", &log, true);
    touches->addTargetedDelegate(&below, 0, true);
    ModalLayer* modal = ModalLayer::create(&log);
    // Enabling touches in init is not enough: the layer registers when it enters the running
    // scene.
    EXPECT_FALSE(touches->isRegistered(modal));
    scene->addChild(modal);
    EXPECT_TRUE(touches->isRegistered(modal));
    frames(1); // the scene holds the only reference now
    // The layer's answer still counts after it has removed itself: the touch is swallowed and
    // below hears nothing.
    touches->touchBegan(0, {540, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"modal began", "modal destroyed"})); // swallowed
    log.clear();
    // The claimer of touch 0 is gone, so its end reaches nobody. The next touch finds only below,
    // which was never offered touch 0.
    touches->touchEnded(0, {540, 960});
    touches->touchBegan(1, {540, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"below began"}));
    touches->removeDelegate(&below);
}

} // namespace
