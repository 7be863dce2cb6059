/*
 * Drives the rating prompt through its two halves: the stored count that decides when a result
 * screen shows it, and the layer with its message and two buttons. A result screen is played by
 * saving a score and a best and then calling the counting function. The prompt itself hangs under
 * a touch-counting layer, taps go to fixed window points, and the outcome is read from the
 * settings store, the recorded host calls and the posted click notifications. The last test looks
 * at the panel's picture alone.
 */
#include "game/progress/EvaluateLayer.h"

#include "ProgressFixture.h"
#include "engine/render/Image.h"
#include "game/app/CommFunc.h"
#include "game/app/NotificationNames.h"
#include "game/kit/ScreenParts.h"
#include "tests/support/TouchCountingLayer.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using game::EvaluateLayer;
using Keys = game::SettingsKeys;

// The panel (880 x 460) is centred in the window, so its lower left corner is at (100, 730) and the two
// 440 x 156 buttons lie side by side along its bottom edge.
constexpr engine::Point kLaterButton{320, 808};
// The centre of the right-hand button: x = 100 + 440 + 440 / 2 = 760 and y = 730 + 156 / 2 = 808.
// If the panel moves or changes size, both points must be worked out again.
constexpr engine::Point kNowButton{760, 808};

class EvaluateLayerTest : public progresstest::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // A fixed day makes the date stored by the Later button predictable.
        game::CommFunc::setClock([] { return game::CommFunc::Day{2026, 12, 23}; });
        recorder->listen({game::notify::kEvaluateClick});
        screen = testsupport::TouchCountingLayer::create(game::ScreenParts::kModalTouchPriority);
        scene->addChild(screen);
    }
    void TearDown() override {
        // The clock is set through a static function, so the fixed day has to be taken back here
        // or it would outlast this test.
        game::CommFunc::setClock(nullptr);
        ProgressTest::TearDown();
    }
    // One result screen after a round of score against best; true when the prompt shows.
    bool resultScreen(int score, int best) {
        // The counting function takes no arguments, so both values must be in the store before it
        // is called.
        game::UserDefault::saveIntCf(Keys::USER_KEY_SCORE, score);
        game::UserDefault::saveIntCf(Keys::USER_KEY_BEST, best);
        return EvaluateLayer::countResultScreen();
    }
    // The parent holds the prompt once it is added, so the returned pointer is good only while the
    // prompt stays on the screen. A test that closes it and then looks at it needs a reference of
    // its own.
    EvaluateLayer* showPrompt() {
        EvaluateLayer* prompt = EvaluateLayer::create();
        screen->addChild(prompt, EvaluateLayer::kPromptZOrder, EvaluateLayer::kPromptTag);
        frames(1);
        return prompt;
    }

    testsupport::TouchCountingLayer* screen = nullptr;
    int clicks() const { return posted(game::notify::kEvaluateClick); }
};

// Two things must meet: the count has reached 20, and the round has at least 10 points and no less
// than the best. Rounds that fail the second still raise the count, so 19 + 2 gives 21 without a
// prompt, and the 22nd call is the one that returns true and resets the count.
TEST_F(EvaluateLayerTest, TheTwentiethQualifyingScreenShowsThePrompt) {
    for (int n = 1; n <= 19; ++n)
        EXPECT_FALSE(resultScreen(30, 30)) << "screen " << n;
    EXPECT_EQ(storedInt(Keys::USER_COUNT_FOR_ENTER_GAME), 19);
    EXPECT_FALSE(resultScreen(9, 9)) << "9 points never qualify";
    EXPECT_FALSE(resultScreen(50, 60)) << "below the best";
    EXPECT_EQ(storedInt(Keys::USER_COUNT_FOR_ENTER_GAME), 21) << "the count keeps growing";
    EXPECT_TRUE(resultScreen(10, 10));
    EXPECT_EQ(storedInt(Keys::USER_COUNT_FOR_ENTER_GAME), 0) << "and starts again";
    EXPECT_FALSE(resultScreen(10, 10));
}

TEST_F(EvaluateLayerTest, AfterNowTheScreensCountButNeverPrompt) {
    EvaluateLayer* prompt = showPrompt();
    tapAt(kNowButton);
    EXPECT_TRUE(storedBool(Keys::USER_KEY_HAS_EVALUTE));
    EXPECT_EQ(host.calls, std::vector<std::string>{"doReactive 1300"});
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(screen->getChildByTag(EvaluateLayer::kPromptTag), prompt) << "stays until closed";
    EXPECT_EQ(screen->touches, 0) << "the prompt's buttons are served before the screen";

    tapAt(kNowButton); // still tinting from the first press
    EXPECT_EQ(host.calls.size(), 1u);
    seconds(0.3f);
    tapAt(kNowButton);
    EXPECT_EQ(host.calls.size(), 2u);

    game::UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, 0);
    // 45 screens would pass the mark of 20 twice, so the results stay false because of the stored
    // flag, and the count runs on without a reset.
    for (int n = 1; n <= 45; ++n)
        EXPECT_FALSE(resultScreen(100, 100)) << "screen " << n;
    EXPECT_EQ(storedInt(Keys::USER_COUNT_FOR_ENTER_GAME), 45);
}

TEST_F(EvaluateLayerTest, LaterClosesAndWaitsTwentyScreens) {
    for (int n = 1; n <= 19; ++n)
        resultScreen(20, 20);
    ASSERT_TRUE(resultScreen(20, 20));
    // The reference keeps the prompt alive after it leaves its parent, so that its parent can
    // still be asked for.
    engine::RefPtr<EvaluateLayer> prompt(showPrompt());
    tapAt(kLaterButton);
    EXPECT_EQ(prompt->getParent(), nullptr);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(game::UserDefault::getStrCfgByKey(Keys::YEAR_MONTH_DAY), "2026-12-23");
    EXPECT_EQ(storedInt(Keys::USER_COUNT_FOR_ENTER_GAME), 0);
    EXPECT_FALSE(storedBool(Keys::USER_KEY_HAS_EVALUTE));
    EXPECT_TRUE(host.calls.empty());

    for (int n = 1; n <= 19; ++n)
        EXPECT_FALSE(resultScreen(20, 20)) << "screen " << n << " after later";
    EXPECT_TRUE(resultScreen(20, 20));
}

TEST_F(EvaluateLayerTest, BackKeyClosesOnlyThePromptAndStoresNothing) {
    EXPECT_FALSE(EvaluateLayer::closeOn(screen));
    EXPECT_EQ(clicks(), 0);
    showPrompt();
    game::UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, 0);
    // The count is saved before this copy is taken, so the whole store, count included, can be
    // compared after the prompt closes.
    const auto before = engine::SettingsStore::getInstance().entries();
    EXPECT_TRUE(EvaluateLayer::closeOn(screen));
    EXPECT_EQ(screen->getChildByTag(EvaluateLayer::kPromptTag), nullptr);
    EXPECT_EQ(screen->getParent(), scene);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(engine::SettingsStore::getInstance().entries(), before);
}

TEST_F(EvaluateLayerTest, MessageBreaksItsLinesAndButtonsSitOnThePanelsBottom) {
    EvaluateLayer* prompt = showPrompt();
    const engine::LabelBMFont* message = findLabel(
        prompt, "Enjoying Sky Larken?\nPlease take a moment to rate it!\nYour support keeps us going.");
    ASSERT_NE(message, nullptr);
    EXPECT_FLOAT_EQ(message->getScale(), 0.86f);
    EXPECT_EQ(message->getLineCount(), 3);
    // The message is centred in the part above the buttons: (460 - 156) / 2 + 156 = 152 + 156 =
    // 308.
    EXPECT_EQ(message->getPosition(), engine::Point(440 + 4.5f, (460 - 156) / 2.0f + 156));
    EXPECT_NE(findLabel(prompt, "Later"), nullptr);
    EXPECT_NE(findLabel(prompt, "Rate now"), nullptr);
}

// The prompt has no title, so its panel shows none of a title's band: the panel's top is the colour of
// its body.
TEST_F(EvaluateLayerTest, ThePanelShowsNoEmptyTitleBand) {
    engine::Image panel;
    ASSERT_TRUE(panel.initWithImageFile("evaluate/eva_bg.png"));
    const int x = panel.getWidth() / 2;
    const engine::Color4B body = panel.getPixel(x, panel.getHeight() / 2);
    // Samples go down the middle column from row 40 to just above the centre; a picture 460 rows
    // high gives rows 40, 60 and so on to 220. The three channel differences are added up, which
    // leaves room for slight shading but not for a band of another colour.
    for (int y = 40; y < panel.getHeight() / 2; y += 20) {
        const engine::Color4B top = panel.getPixel(x, y);
        const int difference = std::abs(top.r - body.r) + std::abs(top.g - body.g) + std::abs(top.b - body.b);
        EXPECT_LT(difference, 30) << "row " << y;
    }
}

} // namespace
