/*
 * Runs the result screen through stored rounds and checks what it shows, saves, sends and asks of
 * the host. A test writes the round's flags and values first, then opens the screen on the scene,
 * then advances frames or seconds until the effect can be read from tagged child nodes, stored
 * values, recorded host calls, posted notifications or server requests. The order matters, because
 * the screen takes the round as it finds it when it opens. Tests that loop over cases take the
 * screen off the scene before the next case. A derived fixture adds the identities that go into
 * the report URLs and compares the requests the server received.
 */
#include "game/progress/ResultLayer.h"

#include "../ScreenTestFixture.h"
#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/ScreenParts.h"
#include "game/online/RaceDialogLayer.h"
#include "game/online/RaceProgress.h"
#include "game/progress/EvaluateLayer.h"
#include "tests/support/LogLines.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>

namespace {

using game::ResultLayer;
using game::UserDefault;
using Keys = game::SettingsKeys;

// Stands for the three separate flags in the game state; Normal is the case where none of them is
// set.
enum class Mode { Normal, Duel, Revenge, Race };

class ResultLayerTest : public screentest::ScreenTest {
protected:
    // Writes all three flags on every call, so at most one is true and a mode left by an earlier
    // case in a loop cannot leak into the next one.
    void setMode(Mode mode) {
        state->bInPVP = mode == Mode::Duel;
        state->bInRevenge = mode == Mode::Revenge;
        state->bInVS = mode == Mode::Race;
    }
    // The round the game scene stored before opening the screen.
    void round(Mode mode, int score, int enemyScore, int level = 1, int exp = 0) {
        // Must run before open(). The score is also stored as the best, which is why a round of 8
        // points later shows up as "doRanking 8 larken"; the level and experience are the values
        // before the round's gain.
        setMode(mode);
        state->iEnemyScore = enemyScore;
        UserDefault::saveIntCf(Keys::USER_KEY_SCORE, score);
        UserDefault::saveIntCf(Keys::USER_KEY_BEST, score);
        UserDefault::saveIntCf(Keys::KEY_HERO_LV, level);
        UserDefault::saveIntCf(Keys::KEY_HERO_EXP, exp);
        UserDefault::saveDataByKeyValue(Keys::KEY_NAME, "larken");
    }
    // The fixed tag 3000 lets a test find or remove the screen through the scene without keeping
    // the pointer, as the home handler test does.
    ResultLayer* open() {
        ResultLayer* layer = ResultLayer::create();
        scene->addChild(layer, 100, 3000);
        return layer;
    }
    // Cells carry the tags 1 to kExpCells inside the bar, and a lit cell is one that has a child.
    // Use it only on a duel's or a revenge's screen: a normal round has no experience bar, so the
    // lookup would return null.
    static int lit(const ResultLayer* layer) {
        int n = 0;
        for (int i = 1; i <= ResultLayer::kExpCells; ++i)
            n += layer->getChildByTag(ResultLayer::kExpBarTag)->getChildByTag(i)->getChildrenCount() > 0 ? 1
                                                                                                         : 0;
        return n;
    }
    // Reads the level as drawn, which lags behind the stored level while the bar is still ticking.
    static std::string levelText(const ResultLayer* layer) {
        return dynamic_cast<engine::LabelBMFont*>(layer->getChildByTag(ResultLayer::kLevelLabelTag))
            ->getString();
    }
    // The buttons are children of the menu, not of the screen, so their positions are in the
    // menu's coordinates; worldBox() converts them where a test needs screen points.
    static engine::Node* button(const ResultLayer* layer, int tag) {
        return layer->getChildByTag(ResultLayer::kMenuTag)->getChildByTag(tag);
    }
    // The node has to be a Sprite; the cast result is used without a check.
    static std::string frameOf(const engine::Node* node) {
        return dynamic_cast<const engine::Sprite*>(node)->getFrameName();
    }
    // The default of -1 keeps a key that was not written apart from a stored 0.
    static int stored(const char* key) { return UserDefault::getIntCfgByKey(key, -1); }
    // A server with the live race has answered race's exchange; finished, its final report too.
    void answered(game::RaceProgress* race, bool finished) {
        // The answer is set up before finish(), so that the final report meets it too. The loop
        // alternates waiting for transfers with running a frame, since a reply needs both: the
        // transfer has to end and a frame has to pick it up.
        server.answer("/quillnest/worldrace/progress.php", 200, R"({"vsScore": 0, "vsDone": 0})");
        if (finished) race->finish();
        for (int frame = 0; frame < 10; ++frame) {
            awaitTransfers();
            frames(1);
        }
        // Confirms that an answer really was taken in, without which the verdict test would look
        // at a race that has heard nothing. A failed ASSERT here leaves only this helper, not the
        // test that called it.
        ASSERT_TRUE(game::RaceProgress::heard());
    }
};

// ---- experience ----

struct GainCase {
    // One round with its expected outcome: the values before it, the values stored after it and
    // the number of bar changes. Ten experience make a level, and the tick count is the gain plus
    // one for each level raised.
    const char* name;
    Mode mode;
    int score, enemy, level, exp;
    int storedLevel, storedExp, ticks;
};

// The gain is the lead over the enemy. For 23 to 8 it is 15: experience 7 becomes 22, so level 4
// turns into 6 with 2 left, and the bar needs 15 + 2 = 17 ticks. For 6 to 5 at experience 9 the
// sum is exactly 10, which gives the next level with an empty bar after 1 + 1 = 2 ticks. A draw or
// a loss gains nothing.
TEST_F(ResultLayerTest, ExperienceGainIsStoredAtOnceAndTheBarCatchesUpTickByTick) {
    const GainCase cases[] = {
        {"duel won 23 to 8", Mode::Duel, 23, 8, 4, 7, 6, 2, 17},
        {"won by one at nine", Mode::Duel, 6, 5, 3, 9, 4, 0, 2},
        {"three plus nine", Mode::Revenge, 12, 3, 2, 3, 3, 2, 10},
        {"plain win", Mode::Duel, 4, 0, 1, 0, 1, 4, 4},
        {"draw", Mode::Duel, 7, 7, 5, 5, 5, 5, 0},
        {"loss", Mode::Revenge, 2, 9, 5, 5, 5, 5, 0},
        {"normal round, any score", Mode::Normal, 80, 0, 5, 5, 5, 5, 0},
        {"world race", Mode::Race, 80, 0, 5, 5, 5, 5, 0},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        round(c.mode, c.score, c.enemy, c.level, c.exp);
        // The calculation takes no mode, so its result is compared only for duels and revenges.
        // For the 80 to 0 rounds of the other modes it is the stored values below that must stay
        // at level 5, experience 5.
        const ResultLayer::ExpGain gain = ResultLayer::expGainFor(c.score, c.enemy, c.level, c.exp);
        if (c.mode == Mode::Duel || c.mode == Mode::Revenge) {
            EXPECT_EQ(gain.ticks, c.ticks);
            EXPECT_EQ(gain.level, c.storedLevel);
            EXPECT_EQ(gain.exp, c.storedExp);
        }
        ResultLayer* layer = open();
        frames(1);
        // One frame after opening, the store already holds the final values although the bar has
        // not moved. Leaving the screen in the middle of the animation therefore loses no
        // experience.
        EXPECT_EQ(stored(Keys::KEY_HERO_LV), c.storedLevel);
        EXPECT_EQ(stored(Keys::KEY_HERO_EXP), c.storedExp);

        if (c.mode == Mode::Duel || c.mode == Mode::Revenge) {
            EXPECT_EQ(lit(layer), c.exp) << "the bar starts at the experience before the round";
            EXPECT_EQ(levelText(layer), std::to_string(c.level));
            // Count the ticks: each one changes the number of lit cells.
            int ticks = 0;
            int before = lit(layer);
            // Eight seconds at 60 frames each are 480 frames. The longest case needs 17 ticks of
            // 18 frames, which is 306, so the rest of the loop also shows that no surplus tick
            // follows.
            for (int frame = 0; frame < 60 * 8; ++frame) {
                frames(1);
                const int now = lit(layer);
                // Comparing after every single frame is what makes the count right: ticks lie 18
                // frames apart, so two of them cannot merge into one change.
                if (now != before) ++ticks;
                before = now;
            }
            EXPECT_EQ(ticks, c.ticks);
            EXPECT_EQ(lit(layer), c.storedExp);
            EXPECT_EQ(levelText(layer), std::to_string(c.storedLevel));
        }
        layer->removeFromParent();
    }
}

TEST_F(ResultLayerTest, TicksComeEveryThreeTenthsAndALevelUpCostsOneMore) {
    round(Mode::Duel, 12, 3, 2, 3); // experience 3, gain 9
    ResultLayer* layer = open();
    struct Seen {
        int frame;
        int lit;
        std::string level;
    };
    // Records only the frames on which the number of lit cells changed, with the level label as it
    // stood on that same frame.
    std::vector<Seen> seen;
    int before = lit(layer);
    // Frames are counted from 1 straight after opening, so three tenths of a second at 60 frames a
    // second puts tick 1 on frame 18 and tick 10 on frame 180. The 240 frames leave room for an
    // eleventh tick to be noticed.
    for (int frame = 1; frame <= 60 * 4; ++frame) {
        frames(1);
        if (lit(layer) != before) seen.push_back({frame, lit(layer), levelText(layer)});
        before = lit(layer);
    }
    ASSERT_EQ(seen.size(), 10u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].frame, static_cast<int>(18 * (i + 1))) << "tick " << i + 1;
    // Ticks 1..7 light cells 4..10, the eighth empties the bar and raises the label, 9 and 10 light 1, 2.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(seen[i].lit, 4 + i);
        EXPECT_EQ(seen[i].level, "2");
    }
    // The full bar with ten lit cells is a state of its own. Emptying it takes a separate tick,
    // and the label changes on that tick, not on the one that lit the tenth cell.
    EXPECT_EQ(seen[7].lit, 0);
    EXPECT_EQ(seen[7].level, "3");
    EXPECT_EQ(seen[8].lit, 1);
    EXPECT_EQ(seen[9].lit, 2);
}

TEST_F(ResultLayerTest, ReachingALevelUnlocksItsHeroesOnce) {
    // Hero 9 (level 20) is already unlocked and must not be marked new again.
    UserDefault::saveBoolCf(Keys::heroLock(9).c_str(), true);
    // A lead of 30 on experience 5 gives 35, so three levels are passed at once and 5 experience
    // remain. Hero 26 is unlocked by this jump from 9 to 12, which shows that levels skipped over
    // within one round count as reached.
    round(Mode::Duel, 30, 0, 9, 5); // to level 12
    open();
    frames(1);
    EXPECT_EQ(stored(Keys::KEY_HERO_LV), 12);
    EXPECT_TRUE(UserDefault::getBoolCfgByKey(Keys::heroLock(26).c_str(), false));
    EXPECT_TRUE(UserDefault::getBoolCfgByKey(Keys::heroNew(26).c_str(), false));
    // Hero 9 was unlocked beforehand without its new mark, and the mark must still be missing.
    // Hero 24 shows the opposite limit: the level reached does not unlock it.
    EXPECT_FALSE(UserDefault::getBoolCfgByKey(Keys::heroNew(9).c_str(), false));
    EXPECT_FALSE(UserDefault::getBoolCfgByKey(Keys::heroLock(24).c_str(), false));
}

TEST_F(ResultLayerTest, AGainWithoutALevelUpUnlocksNothing) {
    // Experience goes from 0 to 3 and the level stays 12. Unlocking hangs on a level-up in this
    // round, not on the level held, so hero 26 stays locked here even though reaching 12 unlocks
    // it in the test above.
    round(Mode::Duel, 3, 0, 12, 0); // level 12 reached earlier, hero 26 still locked
    open();
    frames(1);
    EXPECT_EQ(stored(Keys::KEY_HERO_EXP), 3);
    EXPECT_FALSE(UserDefault::getBoolCfgByKey(Keys::heroLock(26).c_str(), false));
    EXPECT_FALSE(UserDefault::getBoolCfgByKey(Keys::heroNew(26).c_str(), false));
}

// ---- layout ----

TEST_F(ResultLayerTest, VersusBannerFollowsTheOutcomeAndThePanelsSlideIn) {
    const struct {
        int score, enemy;
        const char* banner;
        const char* title;
    } cases[] = {{9, 4, "ResultLayer/re_win_bg.png", "ResultLayer/re_title_win_en.png"},
                 {4, 4, "ResultLayer/re_draw_bg.png", "ResultLayer/re_title_draw_en.png"},
                 {3, 4, "ResultLayer/re_lose_bg.png", "ResultLayer/re_title_lose_en.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banner);
        round(Mode::Duel, c.score, c.enemy);
        ResultLayer* layer = open();
        frames(1);
        // The banner and title are looked up by picture name among the screen's direct children,
        // so their order and any other sprites do not matter.
        std::vector<std::string> pictures;
        for (engine::Node* child : layer->getChildren()) {
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
                pictures.push_back(sprite->getFrameName());
        }
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), c.banner), pictures.end());
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), c.title), pictures.end());
        // The flag is up while the panels slide and must be down again once they have arrived;
        // both ends are checked, as a flag left set would look like an entrance still running.
        EXPECT_TRUE(state->bInOpenAnim);
        engine::Node* player = layer->getChildByTag(ResultLayer::kPlayerPanelTag);
        EXPECT_LT(player->getPositionX(), 0.0f) << "starts one width off to the left";
        // The entrance has ended by 0.45 s. The panels then stand at a quarter and three quarters
        // of the 1080 wide screen, 270 and 810, with the emblem 60 above the player panel's
        // position.
        seconds(0.45f);
        EXPECT_FLOAT_EQ(player->getPositionX(), 270.0f);
        EXPECT_FLOAT_EQ(layer->getChildByTag(ResultLayer::kEnemyPanelTag)->getPositionX(), 810.0f);
        EXPECT_NEAR(layer->getChildByTag(ResultLayer::kEmblemTag)->getPositionY(),
                    player->getPositionY() + 60.0f, 1e-3f);
        EXPECT_FALSE(state->bInOpenAnim);
        layer->removeFromParent();
    }
}

// A bounding box is given in the parent's coordinates, so the parent's transform, not the node's
// own, brings it to the world. The node must therefore have a parent. Boxes from different parents
// can only be compared after this step.
engine::Rect worldBox(const engine::Node* node) {
    return node->getParent()->nodeToWorldTransform().apply(node->boundingBox());
}

// Twelve characters are allowed in a name; the default one is the device id's first twelve.
TEST_F(ResultLayerTest, VersusNamesKeepClearOfTheEmblemInsideTheirPanels) {
    // Text has to be measured with the real rasterizer for the widths to mean anything.
    // setInstance() hands back the previous one, which is kept here and put back at the end of the
    // test.
    auto previousText = engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
    const struct {
        const char* name;
        bool shrunk;
    } cases[] = {{"0123456789ab", true},
                 {"WWWWWWWWWWWW", true},
                 {"\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a\xe3\x81\x8b"
                  "\xe3\x81\x8d\xe3\x81\x8f\xe3\x81\x91\xe3\x81\x93\xe3\x81\x95\xe3\x81\x97",
                  true},
                 {"Rival", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        round(Mode::Duel, 5, 3);
        UserDefault::saveDataByKeyValue(Keys::KEY_NAME, c.name);
        // Both panels get the same name, so one expectation about shrinking holds for the player's
        // side and the enemy's.
        state->strEnemyName = c.name;
        ResultLayer* layer = open();
        seconds(0.45f); // the entrance brings panels and emblem to their places
        const engine::Rect emblem = worldBox(layer->getChildByTag(ResultLayer::kEmblemTag));
        for (int tag : {ResultLayer::kPlayerPanelTag, ResultLayer::kEnemyPanelTag}) {
            SCOPED_TRACE(tag);
            const engine::Node* panel = layer->getChildByTag(tag);
            const engine::Node* name = nullptr;
            // The name is the panel's LabelTTF child and has no tag of its own; if there were
            // several, the last one would be taken.
            for (engine::Node* child : panel->getChildren()) {
                if (dynamic_cast<engine::LabelTTF*>(child) != nullptr) name = child;
            }
            ASSERT_NE(name, nullptr);
            const engine::Rect box = worldBox(name);
            const engine::Rect frame = worldBox(panel);
            EXPECT_FALSE(box.intersectsRect(emblem))
                << "name " << box.getMinX() << ".." << box.getMaxX() << ", emblem " << emblem.getMinX()
                << ".." << emblem.getMaxX();
            EXPECT_GE(box.getMinX(), frame.getMinX());
            EXPECT_LE(box.getMaxX(), frame.getMaxX());
            // Staying inside the panel is not enough: a name is scaled down only when it has to
            // be, so "Rival" must keep its scale while the twelve-character names must lose some.
            EXPECT_EQ(name->getScale() < 1.0f, c.shrunk) << "a short name keeps its size";
        }
        layer->removeFromParent();
    }
    engine::TextRasterizer::setInstance(std::move(previousText));
}

// The preload after a round holds every picture its result screen shows, so that the screen's first frame
// decodes none; after a normal round it leaves out what only a duel's or a revenge's screen shows.
TEST_F(ResultLayerTest, ThePreloadCoversTheScreenInEveryModeAndOutcome) {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    // Run in one process with the others (as under an emulator), it starts from what they loaded.
    cache.removeAllTextures();
    const struct {
        Mode mode;
        int score, enemy;
        bool timeOut;
    } cases[] = {{Mode::Normal, 7, 0, false},  {Mode::Duel, 9, 4, false}, {Mode::Duel, 4, 4, false},
                 {Mode::Revenge, 3, 4, false}, {Mode::Race, 5, 2, false}, {Mode::Race, 5, 2, true}};
    for (const auto& c : cases) {
        round(c.mode, c.score, c.enemy);
        // Setting the best and time-out flags brings in pictures that are shown only in those
        // cases, so that the preload has to account for them as well.
        state->bNewBest = true;
        state->bVSTimeOut = c.timeOut;
        ResultLayer::preloadPictures();
        // The cache size is the measure: a picture the screen needs but the preload missed would
        // be decoded on use and make the cache grow beyond this number.
        const std::size_t preloaded = cache.size();
        // The normal round is the first case, right after the cache was emptied, so finding the
        // versus picture here could only mean that this preload fetched it.
        if (c.mode == Mode::Normal) {
            EXPECT_EQ(cache.getTextureForKey("ResultLayer/re_bg_pvp.png"), nullptr);
        }
        ResultLayer* layer = open();
        // Long enough for everything that appears late. The duel won 9 to 4 gains 5 experience,
        // whose ticks end after 1.5 s, so pictures first used by the bar's animation are included.
        seconds(2.0f);
        EXPECT_EQ(cache.size(), preloaded) << static_cast<int>(c.mode) << " " << c.score << ":" << c.enemy;
        layer->removeFromParent();
    }
}

// A world race's verdict and the wait for it are the device language's, shrunk to the panel when longer;
// the rival's score stands between the score and the best.
TEST_F(ResultLayerTest, TheRaceVerdictSpeaksTheLanguageAndFitsThePanel) {
    struct Row {
        const char* language;
        const char* win;
        const char* lose;
        const char* draw;
        const char* waiting;
    };
    const Row rows[] = {{"en", "Win", "Lose", "Draw", "Waiting for your rival..."},
                        {"ja", "勝ち", "負け", "引き分け", "相手のゴールを待っています…"},
                        {"zh", "胜利", "失败", "平局", "等待对手完成…"}};
    for (const Row& row : rows) {
        engine::Language::setOverride(row.language);
        // The last two cases have the same score of 4 to 4 and differ only in the expected word.
        // That word decides below whether the race is set up as finished or as still running, so
        // the comparison relies on the draw and waiting texts being different pointers.
        for (const auto& [score, enemy, word] :
             {std::tuple{9, 4, row.win}, {3, 4, row.lose}, {4, 4, row.draw}, std::tuple{4, 4, row.waiting}}) {
            round(Mode::Race, score, enemy);
            // A live race still under way waits for the partner's final score; a computer's is known.
            const bool waiting = word == row.waiting;
            // The waiting case needs both halves: an opponent that is not a computer, and a race
            // node that has heard from the server but has not finished.
            state->iEnemyIsNPC = waiting ? 0 : 1;
            // The race node goes onto the scene under its own tag before the screen opens, since
            // that is where it is in a running game. It is removed after each case so that the
            // next one starts with a fresh node.
            game::RaceProgress* race = game::RaceProgress::create();
            scene->addChild(race, 0, game::RaceProgress::kTag);
            answered(race, !waiting);
            ResultLayer* layer = open();
            frames(1);
            const auto* verdict =
                dynamic_cast<const engine::LabelBMFont*>(layer->getChildByTag(ResultLayer::kVerdictTag));
            ASSERT_NE(verdict, nullptr);
            EXPECT_EQ(verdict->getString(), word);
            // Panel and verdict are both direct children of the screen, so their bounding boxes
            // share one coordinate system and need no conversion.
            const engine::Rect panel = layer->getChildByTag(ResultLayer::kScorePanelTag)->boundingBox();
            const engine::Rect box = verdict->boundingBox();
            EXPECT_GT(box.size.width, 0.0f) << word;
            EXPECT_GE(box.getMinX(), panel.getMinX()) << word;
            EXPECT_LE(box.getMaxX(), panel.getMaxX()) << word;
            // In the waiting case the stored enemy score is 4, yet "0" is expected: the number
            // comes from the server's answer, whose vsScore is 0, and not from the value round()
            // stored.
            const auto* rival =
                dynamic_cast<const engine::LabelBMFont*>(layer->getChildByTag(ResultLayer::kRivalScoreTag));
            ASSERT_NE(rival, nullptr);
            // While the partner races on, its score as it goes (none reported here yet).
            EXPECT_EQ(rival->getString(), waiting ? "0" : std::to_string(enemy));
            layer->removeFromParent();
            scene->removeChildByTag(game::RaceProgress::kTag);
        }
    }
}

// The badge's word is the device language's, and stays on the badge.
TEST_F(ResultLayerTest, TheNewBestBadgeSpeaksTheLanguage) {
    // The flag is raised again for each language because opening a screen uses it up.
    for (const auto& [language, word] : {std::pair{"en", "NEW"}, {"ja", "新記録"}, {"zh", "新纪录"}}) {
        engine::Language::setOverride(language);
        round(Mode::Normal, 17, 0);
        state->bNewBest = true;
        ResultLayer* layer = open();
        frames(1);
        const engine::Node* badge = layer->getChildByTag(ResultLayer::kNewBestTag);
        ASSERT_EQ(badge->getChildrenCount(), 1u) << language;
        const auto* label = dynamic_cast<const engine::LabelBMFont*>(badge->getChildren().front());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), word);
        // The label is a child of the badge, so its box is measured against the badge's own
        // content size, the space in which it lies.
        EXPECT_LE(label->boundingBox().size.width, badge->getContentSize().width) << language;
        layer->removeFromParent();
    }
}

TEST_F(ResultLayerTest, NormalRoundShowsTheNewBestBadgeOnlyWhenFlagged) {
    for (bool newBest : {false, true}) {
        round(Mode::Normal, 17, 0);
        state->bNewBest = newBest;
        ResultLayer* layer = open();
        frames(1);
        EXPECT_EQ(layer->getChildByTag(ResultLayer::kNewBestTag)->isVisible(), newBest);
        // Showing the screen clears the flag whether or not it was set. Otherwise the badge would
        // return on the next round without a new best score.
        EXPECT_FALSE(state->bNewBest);
        EXPECT_EQ(layer->getChildByTag(ResultLayer::kExpBarTag), nullptr);
        EXPECT_EQ(frameOf(layer->getChildByTag(ResultLayer::kScorePanelTag)), "ResultLayer/re_bg_score.png");
        layer->removeFromParent();
    }
}

TEST_F(ResultLayerTest, RaceEndedByTheTimerShowsTheTimeOutTitle) {
    round(Mode::Race, 5, 0);
    state->bVSTimeOut = true;
    ResultLayer* layer = open();
    frames(1);
    bool found = false;
    for (engine::Node* child : layer->getChildren()) {
        // The title has no tag that this test uses, so it is recognised by its picture name among
        // the sprites on the screen.
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
            found = found || sprite->getFrameName() == "ResultLayer/re_title_timeout_en.png";
    }
    EXPECT_TRUE(found);
}

// ---- advertising pace and host requests ----

TEST_F(ResultLayerTest, FourthScreenWarnsFifthAsksForAnAdvertisementAndTheCountWraps) {
    round(Mode::Normal, 1, 0);
    std::vector<int> warned, asked;
    // The count runs in a cycle of five. The fourth screen gives the warning, the fifth asks and
    // sets the count back to 0, so the ninth and tenth repeat the pattern and ten screens end on
    // 0.
    for (int screen = 1; screen <= 10; ++screen) {
        // Calls are cleared for each screen, so a request is credited to the screen that made it.
        host.calls.clear();
        ResultLayer* layer = open();
        frames(1);
        if (count("doReactive 2002") == 1) warned.push_back(screen);
        if (count("doReactive 2004") == 1) asked.push_back(screen);
        layer->removeFromParent();
    }
    EXPECT_EQ(warned, (std::vector<int>{4, 9}));
    EXPECT_EQ(asked, (std::vector<int>{5, 10}));
    EXPECT_EQ(state->iResultCount, 0);
}

TEST_F(ResultLayerTest, VersusRoundAsksForTheAdvertisementAfterTheEntrance) {
    round(Mode::Duel, 1, 5);
    // Four screens already counted make this one the fifth, the one that asks. A versus screen
    // holds the request back until some time between 0.5 and 0.65 s, when the panels have come to
    // rest, while a normal round asks within the first frame.
    state->iResultCount = 4;
    open();
    frames(1);
    EXPECT_EQ(count("doReactive 2004"), 0);
    seconds(0.5f);
    EXPECT_EQ(count("doReactive 2004"), 0);
    seconds(0.15f);
    EXPECT_EQ(count("doReactive 2004"), 1);
}

TEST_F(ResultLayerTest, HostRequestsAreConsumedOnTheNextFrame) {
    engine::SdlOffscreenRenderer::install();
    // Any older picture is deleted first, so the file read further down can only have been written
    // by this test.
    std::filesystem::remove(host.picturePath);
    round(Mode::Normal, 3, 0);
    recorder->listen({game::notify::kRevengeInitInfo});
    open();
    frames(1);
    // Opening the screen makes host calls of its own; they are dropped so that only the effect of
    // the three requests is counted.
    host.calls.clear();
    // The flags are how the host asks for something: it sets them, and the screen looks at them on
    // its next frame. All three are raised together to show that one frame serves them all and
    // lowers each again.
    state->bShowAd = true;
    state->bSavePic = true;
    state->bGoRevengeResult = true;
    frames(1);
    EXPECT_EQ(count("doReactive 2004"), 1);
    EXPECT_FALSE(state->bShowAd || state->bSavePic || state->bGoRevengeResult);
    EXPECT_EQ(recorder->posted, (std::vector<std::string>{"tag_revenge_initinfo"}));
    // A window-sized PNG of the scene.
    std::ifstream picture(host.picturePath, std::ios::binary);
    ASSERT_TRUE(picture.good());
    // 24 bytes reach exactly to the end of the picture's height. A PNG starts with an 8-byte
    // signature whose bytes 1 to 3 spell "PNG", followed by the header chunk's length and type at
    // 4 bytes each, then the width at offset 16 and the height at 20.
    char header[24] = {};
    picture.read(header, sizeof header);
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    // PNG stores its numbers with the highest byte first. The bytes are read as unsigned, since a
    // plain char may be negative from 128 upwards and would spoil the sum.
    auto be32 = [&](int at) {
        const auto* b = reinterpret_cast<const unsigned char*>(header + at);
        return (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    };
    EXPECT_EQ(be32(16), 1080);
    EXPECT_EQ(be32(20), 1920);
    frames(3);
    EXPECT_EQ(count("doReactive 2004"), 1) << "each request is handled once";
    // Takes the offscreen renderer out again, so that later tests run without it.
    engine::OffscreenRenderer::setFactory(nullptr);
}

TEST_F(ResultLayerTest, EnteringSendsTheBestScoreAndCountsForTheRatingPromptAfterFourTenths) {
    round(Mode::Normal, 8, 0);
    // The count must still be 6 after 0.35 s and be 7 a tenth later. A screen left before 0.4 s is
    // therefore not counted, and counting does not depend on a high score, as 8 points are enough
    // here.
    UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, 6);
    open();
    frames(1);
    EXPECT_EQ(count("doRanking 8 larken"), 1);
    EXPECT_FALSE(state->bInGame);
    seconds(0.35f);
    EXPECT_EQ(stored(Keys::USER_COUNT_FOR_ENTER_GAME), 6);
    seconds(0.1f);
    EXPECT_EQ(stored(Keys::USER_COUNT_FOR_ENTER_GAME), 7);
}

TEST_F(ResultLayerTest, TheTwentiethQualifyingScreenOpensTheRatingPromptOverIt) {
    round(Mode::Normal, 9, 0);
    // One short of twenty, so the next screen counted would be the twentieth. With 9 points it
    // still opens no prompt; the following round with 10 points does, and the count then starts
    // again from 0.
    UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, 19);
    ResultLayer* quiet = open();
    seconds(0.5f);
    EXPECT_EQ(quiet->getChildByTag(game::EvaluateLayer::kPromptTag), nullptr) << "9 points never qualify";
    quiet->removeFromParent();

    round(Mode::Normal, 10, 0);
    ResultLayer* layer = open();
    seconds(0.5f);
    engine::Node* prompt = layer->getChildByTag(game::EvaluateLayer::kPromptTag);
    ASSERT_NE(dynamic_cast<game::EvaluateLayer*>(prompt), nullptr);
    EXPECT_EQ(prompt->getZOrder(), 10);
    // An open prompt is a state of the screen, separate from the prompt being its child: after the
    // "now" button the state ends at once, while the node stays on until it is closed.
    EXPECT_TRUE(layer->isPromptOpen());
    EXPECT_EQ(stored(Keys::USER_COUNT_FOR_ENTER_GAME), 0);

    // The share button's upper edge, above the prompt's buttons (which cover its lower part).
    const engine::Rect share = worldBox(button(layer, ResultLayer::kShareTag));
    const engine::Point shareTop{share.getMidX(), share.getMaxY() - 10};
    // A tap by position instead of through the button node, so that the touch goes through the
    // dispatcher and the prompt can take it first, as it would with a finger.
    const auto tapShare = [&] {
        director->getTouchDispatcher()->touchBegan(1, shareTop);
        frames(1);
        director->getTouchDispatcher()->touchEnded(1, shareTop);
    };
    host.calls.clear();
    tapShare();
    seconds(0.5f);
    EXPECT_TRUE(host.calls.empty()) << "the screen's buttons wait while the prompt is up";

    // The prompt's "now" button: the panel is centred, the button the right half of its bottom edge.
    const engine::Point now{760, 808};
    director->getTouchDispatcher()->touchBegan(1, now);
    frames(1);
    director->getTouchDispatcher()->touchEnded(1, now);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"doReactive 1300"}));
    EXPECT_FALSE(layer->isPromptOpen());
    EXPECT_EQ(layer->getChildByTag(game::EvaluateLayer::kPromptTag), prompt) << "stays until closed";
    // Gives the prompt's button time to settle before the same point is tapped again. The tap that
    // was swallowed before must now reach the share button.
    seconds(0.3f);
    tapShare();
    seconds(0.5f);
    EXPECT_EQ(count("showShare"), 1) << "and the screen works again meanwhile";
}

// Everything under the prompt is dimmed alike, the screen's buttons too, so none of them looks pressable
// while the prompt is up: read from the screen's own pictures before and under the prompt.
TEST_F(ResultLayerTest, TheRatingPromptDimsTheButtonsAsMuchAsTheRestOfTheScreen) {
    engine::SdlOffscreenRenderer::install();
    round(Mode::Normal, 10, 0);
    UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, 19);
    ResultLayer* layer = open();
    auto picture = [&](const char* name) {
        // The old file goes first, so a picture that was not saved makes the load fail instead of
        // passing off the previous one. Every picture is written to the same path; the name only
        // labels a failure.
        std::filesystem::remove(host.picturePath);
        state->bSavePic = true;
        frames(1);
        engine::Image image;
        EXPECT_TRUE(image.initWithImageFile(host.picturePath)) << name;
        return image;
    };
    // The first picture has to be taken before the prompt opens at 0.4 s, so the wait stays below
    // that. The second comes more than 1.3 s after opening, beyond the 0.9 s at which the dimming
    // is complete.
    seconds(0.3f);
    const engine::Image before = picture("before.png");
    seconds(1.0f); // the prompt opens after 0.4 s and its dimming fades in for 0.5 s
    ASSERT_NE(layer->getChildByTag(game::EvaluateLayer::kPromptTag), nullptr);
    const engine::Image under = picture("under.png");
    ASSERT_EQ(before.getWidth(), under.getWidth());
    // Weighs the colour channels by how bright they look, giving one number from 0 to 255. Points
    // count upwards from the bottom edge and picture rows downwards from the top, so the row is
    // height - 1 - y: in a 1920 high picture, y = 0 is row 1919.
    auto light = [](const engine::Image& image, engine::Point at) {
        const engine::Color4B c =
            image.getPixel(static_cast<int>(at.x), image.getHeight() - 1 - static_cast<int>(at.y));
        return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    };
    const engine::Rect panel = worldBox(
        layer->getChildByTag(game::EvaluateLayer::kPromptTag)->getChildByTag(game::EvaluateLayer::kPanelTag));
    for (int tag : {ResultLayer::kHomeTag, ResultLayer::kRankTag, ResultLayer::kRateTag,
                    ResultLayer::kReplayTag, ResultLayer::kShareTag}) {
        const engine::Rect box = worldBox(button(layer, tag));
        const engine::Point centre{box.getMidX(), box.getMidY()};
        // Where the prompt's own panel covers a button, the pixel would show the panel and say
        // nothing about dimming.
        if (panel.containsPoint(centre)) continue;
        const float was = light(before, centre);
        // The button must be clearly visible beforehand, or the ratio would prove nothing. A
        // brightness of 100 has to fall below 70 under the prompt.
        ASSERT_GT(was, 40.0f) << "button " << tag << " is drawn before the prompt";
        EXPECT_LT(light(under, centre), 0.7f * was) << "button " << tag << " under the prompt";
    }
    engine::OffscreenRenderer::setFactory(nullptr);
}

// The prompt leaves the round's banner and its title in sight: in the middle of the screen where that
// clears them, else just below the banner.
TEST_F(ResultLayerTest, TheRatingPromptLeavesTheBannerInSight) {
    const struct {
        const char* name;
        Mode mode;
        int enemy;
    } cases[] = {{"normal round", Mode::Normal, 0}, {"world race", Mode::Race, 0},
                 {"duel won", Mode::Duel, 3},       {"duel drawn", Mode::Duel, 10},
                 {"duel lost", Mode::Duel, 12},     {"revenge won", Mode::Revenge, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten points qualify for the prompt in all cases; only the mode and the enemy's score
        // change, which gives a different banner and so a different amount of free space.
        round(c.mode, 10, c.enemy);
        UserDefault::saveIntCf(Keys::USER_COUNT_FOR_ENTER_GAME, 19);
        ResultLayer* layer = open();
        seconds(1.0f);
        engine::Node* prompt = layer->getChildByTag(game::EvaluateLayer::kPromptTag);
        ASSERT_NE(prompt, nullptr);
        const engine::Rect panel = worldBox(prompt->getChildByTag(game::EvaluateLayer::kPanelTag));
        int banners = 0;
        for (engine::Node* child : layer->getChildren()) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
            if (sprite == nullptr) continue;
            const std::string frame = sprite->getFrameName();
            const bool banner = frame == "ResultLayer/re_win_bg.png" ||
                                frame == "ResultLayer/re_draw_bg.png" ||
                                frame == "ResultLayer/re_lose_bg.png";
            // rfind() with position 0 tests for a prefix, so every title picture is included
            // whatever its outcome or language. Sprites that are neither banner nor title may be
            // covered.
            if (!banner && frame.rfind("ResultLayer/re_title_", 0) != 0) continue;
            banners += banner ? 1 : 0;
            EXPECT_FALSE(panel.intersectsRect(worldBox(child))) << frame;
        }
        // Guards the loop itself: had no banner been recognised, the overlap checks would have
        // passed without checking anything.
        EXPECT_EQ(banners, 1);
        // Half of 1080 and half of 1920 are the screen's middle. The panel may move down from
        // there to clear the banner, but not sideways and not past the lower edge.
        EXPECT_FLOAT_EQ(panel.getMidX(), 540.0f);
        EXPECT_LE(panel.getMidY(), 960.0f) << "never above the middle";
        EXPECT_GE(panel.getMinY(), 0.0f);
        layer->removeFromParent();
    }
}

// ---- buttons ----

struct PressCase {
    // One button press in one mode, with the exact host calls and notifications it must cause, in
    // order. An empty list means that none may occur, not that they are ignored.
    const char* name;
    Mode mode;
    int tag;
    std::vector<std::string> host;
    std::vector<std::string> posted;
};

TEST_F(ResultLayerTest, EachButtonActsByMode) {
    const PressCase cases[] = {
        {"share", Mode::Normal, ResultLayer::kShareTag, {"showShare"}, {}},
        {"home", Mode::Race, ResultLayer::kHomeTag, {}, {"game_home"}},
        {"rank normal",
         Mode::Normal,
         ResultLayer::kRankTag,
         {"doPKRanking 3 larken", "doRanking 8 larken", "doOpenUrl"},
         {}},
        {"rank duel",
         Mode::Duel,
         ResultLayer::kRankTag,
         {"doPKRanking 3 larken", "doRanking 8 larken", "doOpenPKRank"},
         {}},
        {"rank race",
         Mode::Race,
         ResultLayer::kRankTag,
         {"doPKRanking 3 larken", "doRanking 8 larken", "doOpenVSRank"},
         {}},
        {"replay normal", Mode::Normal, ResultLayer::kReplayTag, {"doReactive 2001"}, {"game_replay"}},
        {"replay race", Mode::Race, ResultLayer::kReplayTag, {"doReactive 2001", "doOpenMessageVS 40 1"}, {}},
        {"replay duel", Mode::Duel, ResultLayer::kReplayTag, {"doReactive 2001"}, {"tag_pvp_initinfo"}},
        {"replay revenge", Mode::Revenge, ResultLayer::kReplayTag, {"doReactive 2001", "doReactive 250"}, {}},
        {"rate", Mode::Normal, ResultLayer::kRateTag, {"doReactive 1300"}, {}},
    };
    // Only the notifications listed here are recorded, so the expected lists can contain no
    // others.
    recorder->listen({game::notify::kGameHome, game::notify::kGameReplay, game::notify::kPvpInitInfo});
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        round(c.mode, 8, 20, 3, 0); // a loss: no experience ticks
        UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 40);
        // The cases open ten screens in a row. Without the reset, a fifth versus screen would ask
        // for its advertisement after the half second below, and that call would end up among
        // those of the button.
        state->iResultCount = 0;
        // Set for every mode so that the home case can show that leaving clears both the race flag
        // and the time-out flag.
        state->bVSTimeOut = true;
        ResultLayer* layer = open();
        seconds(0.5f);
        host.calls.clear();
        recorder->posted.clear();
        tap(button(layer, c.tag));
        // A press first locks the screen and plays the bounce; the action follows when it ends.
        // Until then nothing may have reached the host, and afterwards the screen must be
        // clickable again.
        EXPECT_FALSE(layer->isClickable()) << "the bounce runs first";
        EXPECT_TRUE(host.calls.empty());
        seconds(1.5f);
        EXPECT_EQ(host.calls, c.host);
        EXPECT_EQ(recorder->posted, c.posted);
        EXPECT_TRUE(layer->isClickable());
        if (c.tag == ResultLayer::kHomeTag) {
            EXPECT_FALSE(state->bInVS || state->bVSTimeOut);
        }
        if (c.mode == Mode::Duel && c.tag == ResultLayer::kReplayTag) {
            EXPECT_TRUE(state->bInInitInfo);
        }
        layer->removeFromParent();
    }
}

TEST_F(ResultLayerTest, PressesDuringABounceThePromptOrARaceDialogDoNothing) {
    round(Mode::Normal, 8, 0);
    ResultLayer* layer = open();
    seconds(0.5f);
    host.calls.clear();
    tap(button(layer, ResultLayer::kShareTag));
    frames(3);
    // This press comes three frames after the first and is dropped, not queued: a second later
    // only the share call has been made.
    tap(button(layer, ResultLayer::kRateTag)); // during the bounce
    seconds(1.0f);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"showShare"}));

    for (int blocker : {ResultLayer::kRaceRadarTag, ResultLayer::kRaceResubmitTag}) {
        host.calls.clear();
        // An empty node is enough to block the buttons, because the screen goes by the tag of the
        // child and not by its type. Removing the child lifts the block.
        layer->addChild(engine::Node::create(), 200, blocker);
        tap(button(layer, ResultLayer::kShareTag));
        seconds(1.0f);
        EXPECT_TRUE(host.calls.empty());
        layer->removeChildByTag(blocker);
    }
}

TEST_F(ResultLayerTest, HomeFromTheGameSceneHandlerMayRemoveTheScreenMidPress) {
    round(Mode::Normal, 8, 0);
    ResultLayer* layer = open();
    // Clears the autoreleased references, so that removing the screen from the scene destroys it
    // right away. Only then does the test cover the dangerous case, in which the screen is gone
    // before its own button handler has returned.
    pool.clear(); // the scene holds the only reference, as in the game
    // The game scene's answer to "game_home": the result screen goes at once.
    auto* owner = new screentest::NotificationRecorder();
    engine::NotificationCenter::getInstance()->addObserver(
        owner, [this](engine::Ref*) { scene->removeChildByTag(3000); }, game::notify::kGameHome);
    seconds(0.5f);
    tap(button(layer, ResultLayer::kHomeTag));
    seconds(1.0f);
    EXPECT_EQ(scene->getChildByTag(3000), nullptr);
    // The static pointer has to be reset on destruction, since other code reaches the screen
    // through it.
    EXPECT_EQ(ResultLayer::instance, nullptr);
    owner->release();
}

TEST_F(ResultLayerTest, TheScreenIsModalAndTheBackKeyMeansHome) {
    round(Mode::Normal, 8, 0);
    ResultLayer* layer = open();
    frames(1);
    // The touch is claimed without being looked at, hence the null arguments. This keeps touches
    // from reaching whatever lies below the screen.
    EXPECT_TRUE(layer->ccTouchBegan(nullptr, nullptr));
    recorder->listen({game::notify::kGameHome});
    layer->keyBackClicked();
    EXPECT_EQ(recorder->posted, (std::vector<std::string>{"game_home"}));
}

TEST_F(ResultLayerTest, TheOnlineRoundTripsHandTheirNotificationsOn) {
    round(Mode::Duel, 8, 0);
    open();
    frames(1);
    recorder->listen({game::notify::kPvpReplay, game::notify::kRevengeReplay});
    // The three success messages stand for finished round trips. The screen answers with a replay
    // notification; a race uses the same one as a duel, which is why "tag_pvp_replay" appears
    // twice in the list.
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // The flag marks a round trip under way and is raised again before the second message, so that
    // each of the two handlers has to lower it itself.
    state->bInInitInfo = true;
    center->postNotification(game::notify::kPvpInitSuccess);
    EXPECT_FALSE(state->bInInitInfo);
    state->bInInitInfo = true;
    center->postNotification(game::notify::kRevengeInitSuccess);
    EXPECT_FALSE(state->bInInitInfo);
    center->postNotification(game::notify::kVsInitSuccess);
    EXPECT_EQ(recorder->posted,
              (std::vector<std::string>{"tag_pvp_replay", "tag_revenge_replay", "tag_pvp_replay"}));
}

// ---- reports ----

class ResultLayerReportTest : public ResultLayerTest {
protected:
    // Fills in the values that end up in the report URLs below. A pending report of "-1" means
    // there is none, so every test starts with nothing waiting to be sent again.
    void SetUp() override {
        ResultLayerTest::SetUp();
        host.udid = "dev-1";
        host.appKey = "key-1";
        UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, "-1");
        UserDefault::saveIntCf(Keys::USER_CURHERO, 2);
        state->strEnemyDeviceID = "foe";
        state->strEnemyName = "Foe";
        state->iEnemyLevel = 4;
        state->iEnemyTollgate = 3;
        state->iEnemyRegion = 2;
        state->iIncrementId = 11;
    }
    static std::string pending() { return UserDefault::getStrCfgByKey(Keys::KEY_TIJIAO); }
    // Opens the screen for the round and lets the reports it sends (count of them) finish.
    ResultLayer* report(Mode mode, int score, int enemyScore, std::size_t count) {
        // The server's list keeps growing within a test, so the wait is for the requests already
        // there plus the new ones. Level 5 is fixed here because the expected URLs contain it.
        const std::size_t before = server.targets().size();
        round(mode, score, enemyScore, 5);
        ResultLayer* layer = open();
        frames(1);
        EXPECT_TRUE(server.awaitRequests(before + count));
        settleRequests();
        return layer;
    }

    // These URLs are valid for rounds of 8 to 6 only, where score=8 and isWin=1. The revenge
    // report differs in whose data it carries: level=4 and name=Foe are the enemy's, while the
    // news and defence reports carry the player's level 5 and name.
    const std::string kNews = "/quillnest/setusernews.php?id=dev-1&game=key-1&name=larken&level=5&hero=2"
                              "&tollgate=3&score=8&isWin=1";
    const std::string kDefence = "/quillnest/defend.php?id=dev-1&enemyId=foe&game=key-1&level=5&name=larken"
                                 "&hero=2&tollgate=3&score=8";
    const std::string kRevenge = "/quillnest/enemy.php?id=dev-1&game=key-1&level=4&name=Foe&isWin=1"
                                 "&enemyId=foe&incrementId=11";
    const std::string kRace = "/quillnest/worldrace/setpkinfo.php?game=key-1&id=dev-1&vsId=foe&region=2"
                              "&level=5&name=larken&vsName=Foe&score=8&vsScore=6&heroId=2&vsHeroId=1&isWin=1";
};

TEST_F(ResultLayerReportTest, EachOnlineRoundSendsItsReportsInOrderAndANormalRoundNothing) {
    struct Row {
        Mode mode;
        std::vector<std::string> sent;
    };
    const Row rows[] = {{Mode::Normal, {}},
                        {Mode::Duel, {kNews, kDefence}},
                        {Mode::Revenge, {kNews, kRevenge}},
                        {Mode::Race, {kRace}}};
    // Marks how many requests earlier rows have sent. Comparing the rest of the list from there
    // checks the order as well, and would reveal a request too many, also for the normal round
    // that sends none.
    std::size_t seen = 0;
    for (const Row& row : rows) {
        ResultLayer* layer = report(row.mode, 8, 6, row.sent.size());
        layer->removeFromParent(); // its worker has ended
        settleRequests();
        const std::vector<std::string> all = server.targets();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()),
                  row.sent);
        seen = all.size();
    }
    // Four screens were opened, yet the name was passed to the host only once.
    EXPECT_EQ(count("upName larken"), 1);
}

TEST_F(ResultLayerReportTest, TheRevengeReportStaysPendingUntilTheServerTakesIt) {
    // The body looks like a success and the status does not, while the later answer has an empty
    // object and status 200. The status alone decides whether the report counts as taken.
    server.answer("/quillnest/enemy.php", 500, "{\"ok\":1}");
    ResultLayer* layer = report(Mode::Revenge, 8, 6, 2);
    // The full URL including the server's address is kept, so the report can be sent again later
    // without the round's data.
    EXPECT_EQ(pending(), server.base() + kRevenge);
    EXPECT_EQ(ResultLayer::revengeUrl, server.base() + kRevenge);
    layer->removeFromParent();

    server.answer("/quillnest/enemy.php", 200, "{}");
    report(Mode::Revenge, 8, 6, 2);
    EXPECT_EQ(pending(), "-1");
}

TEST_F(ResultLayerReportTest, AFailedRaceReportOffersTheResubmitAsOftenAsItFails) {
    server.answer("/quillnest/", 500, "{}");
    testsupport::LogLines log;
    ResultLayer* layer = report(Mode::Race, 8, 6, 1);
    // Captures the layer variable by reference, because a second screen is assigned to it further
    // down. It looks the dialog up anew on each call, as every failure creates another one.
    auto dialogButton = [&layer](int tag) {
        engine::Node* dialog = layer->getChildByTag(ResultLayer::kRaceResubmitTag);
        return dialog->getChildByTag(game::RaceDialogLayer::kPanelTag)
            ->getChildByTag(game::RaceDialogLayer::kMenuTag)
            ->getChildByTag(tag);
    };
    // Retry: the report again, and each failure brings the dialog again; then the server takes it.
    for (int status : {500, 500, 200}) {
        ASSERT_NE(layer->getChildByTag(ResultLayer::kRaceResubmitTag), nullptr) << status;
        EXPECT_EQ(layer->getChildByTag(ResultLayer::kRaceResubmitTag)->getZOrder(),
                  ResultLayer::kRaceResubmitZ);
        server.answer("/quillnest/", status, "{}");
        // The number is taken before the tap, since the retry is sent shortly after it and would
        // otherwise already be included.
        const std::size_t before = server.targets().size();
        tap(dialogButton(game::RaceDialogLayer::kOkTag));
        seconds(0.3f);
        ASSERT_TRUE(server.awaitRequests(before + 1));
        settleRequests();
        EXPECT_EQ(server.targets().back(), kRace);
    }
    EXPECT_EQ(layer->getChildByTag(ResultLayer::kRaceResubmitTag), nullptr) << "taken: no dialog";
    // Cancel only closes the dialog.
    layer->removeFromParent();
    server.answer("/quillnest/", 500, "{}");
    layer = report(Mode::Race, 8, 6, 1);
    // After cancelling, the count must be unchanged: closing the dialog neither sends the report
    // nor schedules it.
    const std::size_t sent = server.targets().size();
    tap(dialogButton(game::RaceDialogLayer::kCancelTag));
    seconds(0.3f);
    EXPECT_EQ(layer->getChildByTag(ResultLayer::kRaceResubmitTag), nullptr);
    EXPECT_EQ(server.targets().size(), sent);
    // Failed news or defence records are only logged.
    layer->removeFromParent();
    // Drops the lines logged by the race reports, so that the two counted below belong to the news
    // and the defence record of the duel. The server still answers with status 500.
    log.clear();
    layer = report(Mode::Duel, 8, 6, 2);
    EXPECT_EQ(layer->getChildByTag(ResultLayer::kRaceResubmitTag), nullptr);
    EXPECT_EQ(log.count("error buffer: HTTP status 500"), 2);
}

TEST_F(ResultLayerReportTest, TheScreenLivesUntilItsRepliesWereHandledEvenOffTheStage) {
    round(Mode::Duel, 8, 6, 5);
    testsupport::LogLines log;
    ResultLayer* layer = open();
    frames(1);
    // The requests are still unanswered at this point. The screen must outlive its place on the
    // scene, because their replies call back into it; it is gone only once they are handled and
    // the pool has let go of its references.
    layer->removeFromParent(); // joins the worker; the HTTP client still holds the screen
    EXPECT_EQ(ResultLayer::instance, layer);
    settleRequests();
    pool.clear();
    EXPECT_EQ(ResultLayer::instance, nullptr);
    EXPECT_EQ(server.targets(), (std::vector<std::string>{kNews, kDefence}));
}

TEST_F(ResultLayerReportTest, TheHostsAnswerResendsAPendingReportBeforeTheMessagePage) {
    const std::string url = server.base() + kRevenge;
    recorder->listen({game::notify::kRevengeInitInfo});
    // A normal round sends nothing of its own, so the requests listed at the end are exactly the
    // resends.
    report(Mode::Normal, 8, 6, 0);
    host.calls.clear();

    // "No": the page at once, nothing sent, and the other requests wait a frame.
    UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, url.c_str());
    state->bResultMsgBoxArg = false;
    state->bOpenResultMsgBox = true;
    state->bGoRevengeResult = true;
    // The answer to the message box takes the frame for itself: the revenge request raised at the
    // same time stays set and is handled on the following frame.
    frames(1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"doOpenMessage 1"}));
    EXPECT_TRUE(state->bGoRevengeResult);
    frames(1);
    EXPECT_EQ(recorder->posted, (std::vector<std::string>{"tag_revenge_initinfo"}));
    host.calls.clear();

    // A failed resend: the page waits, the report stays, and the player is told.
    server.answer("/quillnest/enemy.php", 500, "{}");
    // Set once and left in place: the later answers in this test all count as "yes" and rely on
    // it.
    state->bResultMsgBoxArg = true;
    state->bOpenResultMsgBox = true;
    frames(1);
    settleRequests();
    // Waits beyond the half second after which the page would open, so its absence from the calls
    // means that it was held back and not merely late.
    seconds(1.0f);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"doReactiveToast " + game::ScreenParts::text("pklianwan")}));
    EXPECT_EQ(pending(), url);
    host.calls.clear();

    // Acknowledged: settled, and the page half a second later.
    server.answer("/quillnest/enemy.php", 200, "{}");
    state->bOpenResultMsgBox = true;
    frames(1);
    settleRequests();
    EXPECT_EQ(pending(), "-1");
    // The report is settled but the page has not been opened yet; it follows only after the delay.
    EXPECT_TRUE(host.calls.empty());
    seconds(0.55f);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"doOpenMessage 1"}));
    EXPECT_EQ(server.targets(), (std::vector<std::string>{kRevenge, kRevenge}));

    // Nothing pending: the page at once.
    host.calls.clear();
    state->bOpenResultMsgBox = true;
    frames(1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"doOpenMessage 1"}));

    // Refused for good: dropped, told once, and the page half a second later.
    UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, url.c_str());
    // Status 404 is final where 500 was not. The report is dropped so that it cannot block the
    // page again and again, and the player gets a different message from the one after a failure
    // that may pass.
    server.answer("/quillnest/enemy.php", 404, "{}");
    host.calls.clear();
    state->bOpenResultMsgBox = true;
    frames(1);
    settleRequests();
    EXPECT_EQ(pending(), "-1");
    seconds(0.55f);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"doReactiveToast " + game::ScreenParts::text("report_rejected"),
                                        "doOpenMessage 1"}));
}

TEST_F(ResultLayerReportTest, InitUrlComposesTheRaceResultAgain) {
    report(Mode::Race, 8, 6, 1);
    // Clearing the stored URL first proves that initUrl() builds it from the current round and
    // does not return what the report left there. The result has to match the URL sent, address
    // included.
    ResultLayer::url.clear();
    ResultLayer::instance->initUrl();
    EXPECT_EQ(ResultLayer::url, server.base() + kRace);
}

} // namespace
