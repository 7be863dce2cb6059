/*
 * Drives the toast through a hand-stepped Director and checks where its box stands, how long it
 * stays and how its text breaks. The fixture gives each of its tests a new Director with an empty
 * running scene; a test then shows a toast, lets time pass in frames of a sixtieth of a second,
 * and finds the box again among the scene's children by its tag. Nothing here holds on to the
 * toast itself, so the scene is the one place where its state is read.
 */
#include "desktop/DesktopToast.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/render/TextRasterizer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

using desktop::DesktopToast;

// Null when no toast is up, when its box is empty, or when the first child is no label. The text
// must therefore stay the box's first child for these tests to find it.
const engine::LabelProtocol* toastLabel(engine::Scene* scene) {
    engine::Node* box = scene->getChildByTag(DesktopToast::kTag);
    if (!box || box->getChildren().empty()) return nullptr;
    return dynamic_cast<const engine::LabelProtocol*>(box->getChildren()[0]);
}

class DesktopToastTest : public ::testing::Test {
protected:
    engine::Node* toastBox() { return director->getRunningScene()->getChildByTag(DesktopToast::kTag); }
    void SetUp() override {
        director = engine::Director::getInstance();
        director->runWithScene(engine::Scene::create());
        // A step of zero length passes no time, so the durations below are counted from the call
        // to show.
        director->step(0);
    }
    // The Director is a singleton; without this the next test would start with this one's scene
    // and toast.
    void TearDown() override { engine::Director::destroyInstance(); }

    // Time passes in whole frames, so it is rounded up to the next sixtieth: 1.9 seconds take
    // about 114 steps.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f)
            director->step(1.0f / 60.0f);
    }

    engine::Director* director = nullptr;
};

TEST_F(DesktopToastTest, ShowsTheTextForTwoSeconds) {
    DesktopToast::show("lessbell 云雀");
    engine::Scene* scene = director->getRunningScene();
    ASSERT_NE(toastLabel(scene), nullptr);
    EXPECT_EQ(toastLabel(scene)->getString(), "lessbell 云雀");
    run(1.9f);
    EXPECT_NE(scene->getChildByTag(DesktopToast::kTag), nullptr);
    // The two runs end at about 1.9 and 2.1 seconds, a tenth on either side of the limit, so the
    // rounding to frames cannot decide the result.
    run(0.2f);
    EXPECT_EQ(scene->getChildByTag(DesktopToast::kTag), nullptr);
}

TEST_F(DesktopToastTest, TheToastMovesUpUntilItCoversNoVisibleButton) {
    engine::Scene* scene = director->getRunningScene();
    const engine::Size win = director->getWinSize();
    auto addButton = [scene](float bottom, float height, bool visible) {
        engine::MenuItemSprite* item = engine::MenuItemSprite::create(
            engine::LayerColor::create({255, 255, 255, 255}, 300, height), nullptr, nullptr, nullptr);
        engine::Menu* menu = engine::Menu::create();
        menu->addChild(item);
        // With the menu at the scene's origin, the item's boundingBox can be compared directly
        // with that of the toast, which is a child of the scene.
        menu->setPosition(0, 0);
        item->setAnchorPoint({0, 0});
        item->setPosition(390, bottom);
        // The menu is hidden and not the item, so the item's own visible flag does not tell that
        // it cannot be seen.
        menu->setVisible(visible);
        scene->addChild(menu);
        return item;
    };
    // Where a toast usually stands, and a hidden one just above, which does not count.
    engine::Node* low = addButton(win.height * 0.2f - 20, 160, true);
    // Counted from a fifth of the window height, the low button ends at 140 and this one reaches
    // from 150 to 350. A toast pushed above this one too would break the last check, which lets it
    // start below 160 only.
    addButton(win.height * 0.2f + 150, 200, false);
    DesktopToast::show("Shared: tmpshare.png");
    engine::Node* box = toastBox();
    ASSERT_NE(box, nullptr);
    const engine::Rect toast = box->boundingBox();
    EXPECT_FALSE(toast.intersectsRect(low->boundingBox()));
    EXPECT_GE(toast.getMinY(), low->boundingBox().getMaxY());
    EXPECT_LT(toast.getMinY(), low->boundingBox().getMaxY() + 20) << "as low as it can stand";
}

TEST_F(DesktopToastTest, ANewToastReplacesTheOneShowing) {
    DesktopToast::show("first");
    run(1.5f);
    DesktopToast::show("second");
    engine::Scene* scene = director->getRunningScene();
    // The scene holds nothing else, so a count of one shows that the first box is gone and not
    // merely covered.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(toastLabel(scene)->getString(), "second");
    // By now 2.5 seconds have passed since the first toast; a timer left over from it would have
    // removed the second.
    run(1.0f);
    EXPECT_NE(scene->getChildByTag(DesktopToast::kTag), nullptr)
        << "the second toast has its own two seconds";
}

TEST_F(DesktopToastTest, ATextWiderThanTheWindowBreaksIntoLinesThatFit) {
    engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
    const float window = director->getWinSize().width;
    const std::string texts[] = {
        "No network connection. Check your connection to join the world race",
        "Shared: /home/somebody/.local/share/skylarken/a-folder-with-a-long-name/tmpshare.png",
        "网络连接失败，请检查网络后再参加世界竞速比赛，网络连接失败，请检查网络后再参加世界竞速比赛",
        "short",
    };
    DesktopToast::show("short");
    // The height of a one-line box is the measure for the line counts below.
    const float oneLine = toastBox()->getContentSize().height;
    for (const std::string& text : texts) {
        DesktopToast::show(text);
        engine::Node* box = director->getRunningScene()->getChildByTag(DesktopToast::kTag);
        ASSERT_NE(box, nullptr);
        EXPECT_LE(box->getContentSize().width, window) << text;
        EXPECT_EQ(toastLabel(director->getRunningScene())->getString(), text)
            << "the label keeps the text; it breaks it when drawn";
        const float lines = toastBox()->getContentSize().height / oneLine;
        // The ratio compares whole boxes and need not be a whole number; 1.5 lies between one line
        // and two.
        EXPECT_EQ(lines > 1.5f, text != "short") << text << ": " << lines << " lines";
    }
    engine::TextRasterizer::setInstance(nullptr);
}

// Runs without the fixture, so no scene has been started. Asking for the instance can create a
// Director, which is why it is destroyed at the end.
TEST(DesktopToastNoSceneTest, WithoutARunningSceneNothingHappens) {
    DesktopToast::show("nowhere");
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
    engine::Director::destroyInstance();
}

} // namespace
