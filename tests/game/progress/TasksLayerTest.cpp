/*
 * Opens the task screen over the shared scene and checks what it shows, how its two buttons behave
 * and that the task text fits its panel. Tests that need a certain task fill the state before
 * opening the screen, then look up labels, buttons and the progress bar in its node tree. Button
 * presses need time to pass before their effect can be checked. Percent and text scale are also
 * tested as plain functions, without a screen.
 */
#include "game/progress/TasksLayer.h"

#include "ProgressFixture.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ProgressTimer.h"
#include "game/app/TaskTable.h"
#include "game/progress/TaskChain.h"
#include "tests/support/TouchCountingLayer.h"

#include <gtest/gtest.h>

namespace {

using game::TasksLayer;
using Keys = game::SettingsKeys;

// Takes every touch at a lower rank than the task screen: what the screen lets through.
class TasksLayerTest : public progresstest::ProgressTest {
protected:
    TasksLayer* open() {
        TasksLayer* layer = TasksLayer::create();
        scene->addChild(layer, 1000, 1500); // as the main menu adds it
        frames(1);
        return layer;
    }
    // Buttons are children of a menu and not of the layer itself, so the search goes through the
    // menus among the layer's children. The result is null if none of them holds the tag.
    static engine::Node* button(TasksLayer* layer, int tag) {
        for (engine::Node* child : layer->getChildren())
            if (dynamic_cast<engine::Menu*>(child))
                if (engine::Node* item = child->getChildByTag(tag)) return item;
        return nullptr;
    }
    // Searches depth first and returns the first progress timer, the given node included, so the
    // test does not depend on how deep the bar sits.
    static const engine::ProgressTimer* bar(const engine::Node* node) {
        if (auto* timer = dynamic_cast<const engine::ProgressTimer*>(node)) return timer;
        for (const engine::Node* child : node->getChildren())
            if (const engine::ProgressTimer* found = bar(child)) return found;
        return nullptr;
    }
    // The button is tinted before its action runs, so the wait is needed for the effect to be
    // there on return.
    void press(TasksLayer* layer, int tag) {
        tap(button(layer, tag));
        seconds(0.25f);
    }
};

// The index counts from 0: at 10, ten tasks are done, shown as 010/100, and the current one is
// Challenge 11. 3 of 8 is 37.5 percent; the label drops the fraction and the bar keeps it.
TEST_F(TasksLayerTest, ShowsPlaceInTheChainAndProgress) {
    state->iTaskIndex = 10;
    state->iTaskType = 7;
    state->iTaskTotal = 8;
    state->iTaskCurCount = 3;
    state->arrTaskText = {"Win 8 duels"};
    TasksLayer* layer = open();
    EXPECT_EQ(host.calls, std::vector<std::string>{"doReactive 2000"});

    const std::vector<std::string> shown = texts(layer);
    for (const char* expected : {"Tasks", "Completed challenges", "010/100", "Challenge 11", "Win 8 duels",
                                 "37%", "Show challenge tips"}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected;
    }
    const engine::ProgressTimer* progress = bar(layer);
    ASSERT_NE(progress, nullptr);
    EXPECT_FLOAT_EQ(progress->getPercentage(), 37.5f);
    EXPECT_EQ(progress->getMidpoint(), engine::Point(0, 1));
    EXPECT_EQ(progress->getBarChangeRate(), engine::Point(1, 0));

    engine::Node* titleBar = layer->getChildByTag(TasksLayer::kTitleBarTag);
    ASSERT_NE(titleBar, nullptr);
    EXPECT_EQ(titleBar->getPosition(), engine::Point(540, 1920 - 85));
    engine::Node* back = button(layer, TasksLayer::kBackTag);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getPositionX(), back->getContentSize().width / 2 + 29.25f);
    EXPECT_FLOAT_EQ(back->getPositionY(), 1920 - back->getContentSize().height / 2 - 31.2f);
    engine::Node* toggle = button(layer, TasksLayer::kSwitchTag);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getPosition(), engine::Point(540, 60 + 264));
}

// Index 100 plus 1 would give a challenge 101 that does not exist, so the screen has to leave that
// caption out.
TEST_F(TasksLayerTest, CompleteChainSaysSo) {
    state->iTaskIndex = game::TaskTable::kTaskCount;
    state->bTaskAllCompleted = true;
    game::TaskTable::loadTask(*state);
    TasksLayer* layer = open();
    const std::vector<std::string> shown = texts(layer);
    for (const char* expected : {"100/100", "Well done! Every challenge is complete", "100%"}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected;
    }
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Challenge 101"), shown.end());
}

// The label names what a press will do, not the present setting: Show while banners are off, Hide
// while they are on. The screen stays open through both presses.
TEST_F(TasksLayerTest, SwitchFlipsTheBannerSettingAndItsLabel) {
    TasksLayer* layer = open();
    ASSERT_NE(findLabel(layer, "Show challenge tips"), nullptr);
    press(layer, TasksLayer::kSwitchTag);
    EXPECT_TRUE(storedBool(Keys::KEY_SHOW_TASKTIPS));
    EXPECT_NE(findLabel(layer, "Hide challenge tips"), nullptr);
    press(layer, TasksLayer::kSwitchTag);
    EXPECT_FALSE(storedBool(Keys::KEY_SHOW_TASKTIPS));
    EXPECT_EQ(game::UserDefault::getStrCfgByKey(Keys::KEY_SHOW_TASKTIPS), "0");
    EXPECT_NE(findLabel(layer, "Show challenge tips"), nullptr);
    EXPECT_EQ(layer->getParent(), scene);
}

TEST_F(TasksLayerTest, BackClosesOnceAndTellsTheHost) {
    // Closing takes the layer out of the scene. This reference keeps it alive for the checks that
    // follow.
    engine::RefPtr<TasksLayer> layer(open());
    engine::Node* back = button(layer.get(), TasksLayer::kBackTag);
    tap(back);
    tap(back); // a second press during the first one's tint
    seconds(0.3f);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_FALSE(layer->isClickable());
    // Opening reports 2000 and closing 2001. The second tap must not add another 2001.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"doReactive 2000", "doReactive 2001"}));
}

// The counting layer is added first and the task screen goes over it at order 1000. One tap lands
// mid-screen and one near a corner, so touches have to be held back away from the middle too.
TEST_F(TasksLayerTest, TouchesNeverReachWhatLiesBelow) {
    testsupport::TouchCountingLayer* below = testsupport::TouchCountingLayer::create();
    scene->addChild(below);
    open();
    tapAt({540, 1000});
    tapAt({100, 100});
    EXPECT_EQ(below->touches, 0);
}

struct PercentCase {
    int count;
    int total;
    float percent;
};

// A count past the target is not cut off, so 12 of 10 gives 120. A target of 0 or below gives 100,
// as a share of it would have no meaning.
TEST_F(TasksLayerTest, PercentOfTheTarget) {
    const PercentCase cases[] = {{0, 8, 0},     {3, 8, 37.5f}, {8, 8, 100},
                                 {12, 10, 120}, {0, 0, 100},   {5, -1, 100}};
    for (const PercentCase& c : cases)
        EXPECT_FLOAT_EQ(TasksLayer::progressPercent(c.count, c.total), c.percent)
            << c.count << "/" << c.total;
}

struct ScaleCase {
    const char* language;
    int kind;
    float scale;
};

TEST_F(TasksLayerTest, TaskTextScaleByLanguageAndKind) {
    // A text of 414 points in the 920-point panel: the fit is 0.9 x 920 / 414 = 2.
    const ScaleCase cases[] = {
        {"en", 2, 2.0f}, {"en", 5, 1.0f}, {"en", 6, 1.0f}, {"en", 1, 0.9f}, {"en", 7, 2.0f},
        {"ja", 3, 0.9f}, {"ja", 7, 0.9f}, {"ja", 8, 2.0f}, {"zh", 1, 0.8f}, {"zh", 8, 0.8f},
    };
    // The kinds expected at 2 take the fitted scale; the others stay at 1 or less although the fit
    // would allow 2. One kind can differ by language: kind 8 is fitted in Japanese and stays at
    // 0.8 in Chinese.
    for (const ScaleCase& c : cases) {
        engine::Language::setOverride(c.language);
        EXPECT_FLOAT_EQ(TasksLayer::textScale(c.kind, 414, 920), c.scale) << c.language << " kind " << c.kind;
    }
}

// Whatever the language, kind and target, the task text fits its panel: no wider than the panel, its
// top clear of the caption's header (48 below the caption) and its bottom above the progress frame.
TEST_F(TasksLayerTest, TaskTextNeverRunsPastItsPanel) {
    for (const char* language : {"en", "ja", "zh"}) {
        engine::Language::setOverride(language);
        for (int kind = 1; kind <= 9; ++kind) {
            // Targets of one and three digits vary the length of the text.
            for (int total : {1, 5, 300}) {
                SCOPED_TRACE(std::string(language) + " kind " + std::to_string(kind) + " target " +
                             std::to_string(total));
                state->iTaskType = kind;
                state->iTaskTotal = total;
                // Has to come after the language is set, so that the text is in the language of
                // this pass.
                state->arrTaskText = {game::TaskTable::describe(kind, total)};
                TasksLayer* layer = open();
                const engine::LabelBMFont* text = findLabel(layer, state->arrTaskText.front());
                ASSERT_NE(text, nullptr);
                expectWithinRoom(text, 48);
                // Each of the 3 x 9 x 3 = 81 passes opens its own screen; without this they would
                // pile up in the scene.
                layer->removeFromParent();
            }
        }
    }
}

} // namespace
