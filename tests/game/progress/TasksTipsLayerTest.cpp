/*
 * Steps task banners through time and checks how they move and fade, what they show and how large
 * their text is. The create calls pass a task index, the target, the kind and a flag choosing the
 * new-task or the completion banner, which is then looked up by its tag. The wording comes from
 * state->arrTaskText, so the tests fill that before they create a layer. The scene, state and
 * label helpers come from the fixture base.
 */
#include "game/progress/TasksTipsLayer.h"

#include "ProgressFixture.h"
#include "game/app/TaskTable.h"

#include <gtest/gtest.h>

namespace {

using game::TasksTipsLayer;

class TasksTipsLayerTest : public progresstest::ProgressTest {
protected:
    // The base set-up runs first because state belongs to it. One text is enough although the
    // tests pass index 4: the index shows up in the caption, as 4 + 1 in "Challenge 5".
    void SetUp() override {
        ProgressTest::SetUp();
        state->arrTaskText = {"Win 3 duels in a row"};
    }
};

TEST_F(TasksTipsLayerTest, BannerRisesHoldsAndLeaves) {
    // The RefPtr keeps the layer alive once it has left the scene, so its parent and child count
    // can still be read at the end.
    engine::RefPtr<TasksTipsLayer> layer(TasksTipsLayer::create(4, 3, 9, true));
    scene->addChild(layer.get());
    engine::Node* banner = layer->getChildByTag(TasksTipsLayer::kNewBannerTag);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getPosition(), engine::Point(540, 768));
    EXPECT_EQ(banner->getOpacity(), 0);

    seconds(TasksTipsLayer::kMoveTime);
    EXPECT_NEAR(banner->getPositionY(), 768 + 384, 0.5);
    EXPECT_EQ(banner->getOpacity(), 255);
    seconds(TasksTipsLayer::kHoldTime - 0.05f);
    EXPECT_NEAR(banner->getPositionY(), 768 + 384, 0.5) << "holds";
    // The elapsed time is now 2 * kMoveTime + kHoldTime - 0.05, just short of the end, hence the
    // loose bounds below. The 0.1 step after them carries the layer past its end, where it must
    // have left the scene and dropped its child.
    seconds(0.05f + TasksTipsLayer::kMoveTime - 0.05f);
    EXPECT_GT(banner->getPositionY(), 768 + 384 + 300);
    EXPECT_LT(banner->getOpacity(), 60);
    ASSERT_EQ(layer->getParent(), scene);
    seconds(0.1f);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(TasksTipsLayerTest, TheTwoBannersPlaceCaptionTickAndText) {
    engine::RefPtr<TasksTipsLayer> fresh(TasksTipsLayer::create(4, 3, 9, true));
    engine::RefPtr<TasksTipsLayer> done(TasksTipsLayer::create(4, 3, 9, false));
    EXPECT_EQ(fresh->getChildByTag(TasksTipsLayer::kDoneBannerTag), nullptr);
    engine::Node* newBanner = fresh->getChildByTag(TasksTipsLayer::kNewBannerTag);
    engine::Node* doneBanner = done->getChildByTag(TasksTipsLayer::kDoneBannerTag);
    ASSERT_NE(newBanner, nullptr);
    ASSERT_NE(doneBanner, nullptr);
    EXPECT_EQ(newBanner->getContentSize(), engine::Size(920, 320));
    EXPECT_EQ(doneBanner->getContentSize(), engine::Size(920, 440));
    EXPECT_EQ(texts(newBanner), (std::vector<std::string>{"Challenge 5", "Win 3 duels in a row"}));
    EXPECT_EQ(texts(doneBanner), (std::vector<std::string>{"Challenge 5", "Win 3 duels in a row"}));

    const engine::LabelBMFont* newCaption = findLabel(newBanner, "Challenge 5");
    const engine::LabelBMFont* doneCaption = findLabel(doneBanner, "Challenge 5");
    const float captionHalf = newCaption->getContentSize().height / 2;
    EXPECT_FLOAT_EQ(newCaption->getPositionY(), 320 - captionHalf - 12);
    EXPECT_FLOAT_EQ(doneCaption->getPositionY(), 440 - captionHalf - 16.8f);

    const engine::LabelBMFont* newText = findLabel(newBanner, "Win 3 duels in a row");
    EXPECT_FLOAT_EQ(newText->getPositionY(), newText->getContentSize().height + 48);
    // The completion banner's text sits above its tick.
    const engine::LabelBMFont* doneText = findLabel(doneBanner, "Win 3 duels in a row");
    const engine::Node* tick = nullptr;
    // The tick is told apart as the child that is neither label. With a further child in this
    // banner the loop would keep whichever comes last.
    for (const engine::Node* child : doneBanner->getChildren())
        if (child != doneCaption && child != doneText) tick = child;
    ASSERT_NE(tick, nullptr);
    const float tickHeight = tick->getContentSize().height;
    EXPECT_GT(tickHeight, 0);
    EXPECT_FLOAT_EQ(tick->getPositionY(), tickHeight / 2 + 36);
    // Heights stack upwards: a tick 40 high stands at 20 + 36 = 56, and a text 30 high then stands
    // at 56 + 20 + 15 + 24 = 115.
    EXPECT_FLOAT_EQ(doneText->getPositionY(),
                    tick->getPositionY() + tickHeight / 2 + doneText->getContentSize().height / 2 + 24);
}

struct ScaleCase {
    const char* language;
    int kind;
    float textWidth;
    float scale;
};

TEST_F(TasksTipsLayerTest, TextScaleByLanguageAndKind) {
    const ScaleCase cases[] = {
        {"en", 2, 460, 1.6f}, {"en", 5, 460, 1.1f}, {"en", 6, 920, 1.1f},
        {"en", 1, 460, 0.9f}, {"ja", 9, 920, 0.8f}, {"ja", 5, 100, 1.1f},
        {"fr", 1, 100, 0.9f}, {"zh", 2, 460, 1.0f}, {"zh", 5, 460, 1.0f},
    };
    for (const ScaleCase& c : cases) {
        // textScale takes no language argument, so the override must be set before the call.
        engine::Language::setOverride(c.language);
        EXPECT_FLOAT_EQ(TasksTipsLayer::textScale(c.kind, c.textWidth, 920), c.scale)
            << c.language << " kind " << c.kind;
    }
}

// Both banners keep their text inside: no wider than the banner, clear of the caption's band (24 below
// the caption), above the tick (or the banner's bottom edge), whatever the language, kind and target.
TEST_F(TasksTipsLayerTest, TaskTextNeverRunsPastTheBanner) {
    for (const char* language : {"en", "ja", "zh"}) {
        engine::Language::setOverride(language);
        for (int kind = 1; kind <= 9; ++kind) {
            for (int total : {1, 5, 300}) {
                for (bool isNew : {true, false}) {
                    SCOPED_TRACE(std::string(language) + " kind " + std::to_string(kind) + " target " +
                                 std::to_string(total) + (isNew ? " new" : " done"));
                    // The string stored here is also the key for findLabel below, so it has to
                    // reach the label unaltered.
                    state->arrTaskText = {game::TaskTable::describe(kind, total)};
                    engine::RefPtr<TasksTipsLayer> layer(TasksTipsLayer::create(0, total, kind, isNew));
                    const engine::Node* banner = layer->getChildByTag(isNew ? TasksTipsLayer::kNewBannerTag
                                                                            : TasksTipsLayer::kDoneBannerTag);
                    ASSERT_NE(banner, nullptr);
                    const engine::LabelBMFont* text = findLabel(banner, state->arrTaskText.front());
                    ASSERT_NE(text, nullptr);
                    expectWithinRoom(text, 24);
                }
            }
        }
    }
}

} // namespace
