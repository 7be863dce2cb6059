/*
 * Checks the about box: its text layout, its two ways of closing and its hold on touches. Each
 * test opens the box on the fixture's scene, acts through taps or the dispatchers, and then looks
 * at the scene's children, the shared bInAbout flag and the recorded notifications. The close
 * button works after a short darkening, while the back key works at once; both take the box off
 * the scene, clear the flag and post the same message.
 */
#include "game/menus/AboutLayer.h"

#include "../ScreenTestFixture.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/scene/LabelBMFont.h"
#include "game/app/NotificationNames.h"
#include "tests/support/TouchCountingLayer.h"

namespace {

using game::AboutLayer;

class AboutLayerTest : public screentest::ScreenTest {
protected:
    AboutLayer* open() {
        AboutLayer* about = AboutLayer::create();
        scene->addChild(about, 1000);
        return about;
    }
    // The close button: in the menu on the panel.
    static engine::Node* closeButton(const AboutLayer* about) {
        // The button sits three levels down, so the search goes through the children of each
        // child. Null means that no node has the tag.
        for (engine::Node* child : about->getChildren()) {
            for (engine::Node* part : child->getChildren()) {
                if (engine::Node* close = part->getChildByTag(AboutLayer::kCloseTag)) return close;
            }
        }
        return nullptr;
    }
};

TEST_F(AboutLayerTest, ShowsThreeParagraphsUnderTheTitle) {
    AboutLayer* about = open();
    std::vector<const engine::LabelBMFont*> labels;
    for (engine::Node* child : about->getChildren()) {
        for (engine::Node* part : child->getChildren()) {
            if (auto* label = dynamic_cast<engine::LabelBMFont*>(part)) labels.push_back(label);
        }
    }
    // The title comes first and the paragraphs follow in reading order. The checks below index the
    // list by that order, so a wrong count stops the test here.
    ASSERT_EQ(labels.size(), 4u);
    for (std::size_t i = 1; i < labels.size(); ++i) {
        EXPECT_FALSE(labels[i]->getString().empty());
        EXPECT_LT(labels[i]->getPositionY(), labels[i - 1]->getPositionY()) << "paragraph " << i;
        // The font's pale fill is tinted dark, or it would read only by its outline on the cream panel.
        const engine::Color3B ink = labels[i]->getColor();
        EXPECT_LT(ink.r + ink.g + ink.b, 3 * 128) << "paragraph " << i;
    }
    // The second and third paragraphs start at the first one's left edge.
    const float left = labels[1]->getPositionX() - labels[1]->getContentSize().width * 0.8f / 2;
    EXPECT_FLOAT_EQ(labels[2]->getPositionX(), left);
    EXPECT_FLOAT_EQ(labels[3]->getPositionX(), left);
}

TEST_F(AboutLayerTest, CloseButtonRemovesTheBoxAndTellsTheMenu) {
    recorder->listen({game::notify::kExitAbout});
    // The second pass shows that the box can be opened again after closing, and that each closing
    // posts once.
    for (int time = 0; time < 2; ++time) {
        AboutLayer* about = open();
        EXPECT_TRUE(state->bInAbout);
        frames(2);
        tap(closeButton(about));
        EXPECT_EQ(about->getParent(), scene) << "the darkening runs first";
        frames(15);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        EXPECT_FALSE(state->bInAbout);
    }
    EXPECT_EQ(recorder->posted, (std::vector<std::string>{"msg_exit_about", "msg_exit_about"}));
}

TEST_F(AboutLayerTest, BackKeyClosesItAtOnce) {
    recorder->listen({game::notify::kExitAbout});
    open();
    pool.clear(); // the scene holds the only reference, as in the game
    // Closing drops that last reference while the box is still handling the key, so this also
    // covers the box going away inside its own call.
    director->getKeypadDispatcher()->dispatchBackClicked();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(state->bInAbout);
    EXPECT_EQ(recorder->posted, (std::vector<std::string>{"msg_exit_about"}));
    director->getKeypadDispatcher()->dispatchBackClicked();
    EXPECT_EQ(recorder->posted.size(), 1u) << "a closed box no longer takes the key";
}

TEST_F(AboutLayerTest, SwallowsTouchesAimedAtWhatLiesBelow) {
    testsupport::TouchCountingLayer* below = testsupport::TouchCountingLayer::create();
    scene->addChild(below);
    open();
    frames(1);
    // Sent straight to the dispatcher at a point away from the controls: the box has to take the
    // touch wherever it lands.
    director->getTouchDispatcher()->touchBegan(1, {100, 100});
    director->getTouchDispatcher()->touchEnded(1, {100, 100});
    EXPECT_EQ(below->touches, 0);
}

} // namespace
