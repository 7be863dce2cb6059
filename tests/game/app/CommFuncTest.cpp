/*
 * Tests the helpers the screens share: splitting text, choosing texts and pictures by language,
 * press and frame animations, a touch-blocking cover and the comparison of calendar days. Much of
 * what they read is process-wide, such as the language, the assets root, the clock, the caches and
 * the settings store, so the fixtures save it, replace it and put it back. Animation tests run a
 * real director in small fixed steps and note when call-backs arrive. The day tests replace the
 * clock and look at what UserDefault has stored.
 */
#include "game/app/CommFunc.h"

#include "engine/actions/Animate.h"
#include "engine/actions/DelayTime.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Language.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/UserDefault.h"
#include "tests/ScreenTextKeys.h"
#include "tests/support/TouchCountingLayer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using game::CommFunc;

// Copies the elements' texts into a plain vector, so that a whole result can be compared in one
// go. The array must not be null.
std::vector<std::string> texts(const engine::Value* array) {
    std::vector<std::string> out;
    for (const auto& element : array->elements())
        out.push_back(element->text());
    return out;
}

// Captures the engine log for the life of the object.
class LogCapture {
public:
    LogCapture() {
        // The sink keeps a pointer to this object, so the object has to stay where it was made
        // until its destructor puts the previous sink back. Captures that overlap must end in
        // reverse order.
        previous_ = engine::Log::setSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { engine::Log::setSink(previous_); }
    // Compares whole lines, so a message that merely contains the text does not count.
    bool saw(const std::string& line) const {
        for (const std::string& seen : lines)
            if (seen == line) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    engine::Log::Sink previous_;
};

// Language and assets root are process-wide: every test puts back what it changed.
class CommFuncTest : public ::testing::Test {
protected:
    void SetUp() override { savedRoot_ = engine::FileUtils::getInstance().getAssetsRoot(); }
    void TearDown() override {
        engine::Language::setOverride("");
        engine::FileUtils::getInstance().setAssetsRoot(savedRoot_);
        // Without a hook today() goes back to the system's date, which
        // WithoutAClockHookTodayIsTheLocalDate depends on.
        CommFunc::setClock(nullptr);
    }
    static void useAssets(const std::string& root) { engine::FileUtils::getInstance().setAssetsRoot(root); }

    // Collects the autoreleased results of a test and lets them go with the fixture, which is why
    // no test releases what it gets from CommFunc.
    engine::AutoreleasePool pool_;

private:
    std::string savedRoot_;
};

// ---- splitting ----

struct SplitCase {
    const char* text;
    const char* delim;
    std::vector<std::string> pieces;
};

TEST_F(CommFuncTest, SplitNeverMakesAnEmptyPiece) {
    // The delimiter is a set of characters, not a word: "/|" cuts "name/7/120|x" at both signs
    // into four pieces. An empty delimiter leaves the text whole, and a text of nothing but
    // delimiters gives an empty array.
    const SplitCase cases[] = {
        {"a||b|", "|", {"a", "b"}},
        {"", "-", {}},
        {"|||", "|", {}},
        {"|a", "|", {"a"}},
        {"2015-03-07", "-", {"2015", "03", "07"}},
        {"name/7/120|x", "/|", {"name", "7", "120", "x"}},
        {"abc", "|", {"abc"}},
        {"abc", "", {"abc"}},
        {"名字/分数", "/", {"名字", "分数"}},
    };
    for (const SplitCase& c : cases) {
        engine::Value* pieces = CommFunc::stringSplit(c.text, c.delim);
        // Even a text without pieces must give an array and not null.
        ASSERT_NE(pieces, nullptr);
        EXPECT_TRUE(pieces->isArray());
        EXPECT_EQ(texts(pieces), c.pieces) << '"' << c.text << "\" on \"" << c.delim << '"';
    }
}

// ---- languages ----

struct LanguageCase {
    const char* code;
    CommFunc::Language language;
    const char* textSuffix;
    const char* pictureSuffix;
    const char* taskTable;
};

TEST_F(CommFuncTest, OnlyChineseAndJapaneseAreToldApartFromEnglish) {
    // The language part of a code decides, so "zh_TW.UTF-8" counts as "zh", and codes such as "fr"
    // and "ko" end up as English. The suffixes differ for Chinese: texts use "zh" but pictures
    // "cn", and its task table has no suffix at all.
    const LanguageCase cases[] = {
        {"zh", CommFunc::Language::Chinese, "zh", "cn", "Data/tasks.plist"},
        {"zh_TW.UTF-8", CommFunc::Language::Chinese, "zh", "cn", "Data/tasks.plist"},
        {"ja", CommFunc::Language::Japanese, "ja", "ja", "Data/tasks_ja.plist"},
        {"en", CommFunc::Language::English, "en", "en", "Data/tasks_en.plist"},
        {"fr", CommFunc::Language::English, "en", "en", "Data/tasks_en.plist"},
        {"ko", CommFunc::Language::English, "en", "en", "Data/tasks_en.plist"},
    };
    for (const LanguageCase& c : cases) {
        engine::Language::setOverride(c.code);
        EXPECT_EQ(CommFunc::getLanguage(), c.language) << c.code;
        const CommFunc::LanguageFiles& files = CommFunc::getLanguageFiles();
        EXPECT_STREQ(files.textSuffix, c.textSuffix) << c.code;
        EXPECT_STREQ(files.pictureSuffix, c.pictureSuffix) << c.code;
        EXPECT_STREQ(files.taskTextTable, c.taskTable) << c.code;
    }
}

// ---- texts ----

struct TextCase {
    const char* code;
    const char* key;
    const char* text;
};

// The tables beside this test: "about" is empty in Japanese, "only_en" exists only in English,
// "nowhere" in no table, and "blank" is empty everywhere.
TEST_F(CommFuncTest, TextFallsBackToEnglishThenToTheKey) {
    useAssets(SKYLARKEN_TEST_DIR "/CommFuncTexts");
    // An empty text counts as missing. Japanese "about" is therefore answered from the English
    // table, while "blank" is empty there as well and comes back as the key itself.
    const TextCase cases[] = {
        {"fr", "start", "Start"},          {"ja", "start", "スタート"}, {"ja", "about", "About"},
        {"ja", "only_en", "English only"}, {"zh", "start", "开始"},     {"zh", "only_en", "English only"},
        {"zh", "nowhere", "nowhere"},      {"en", "blank", "blank"},    {"ja", "blank", "blank"},
    };
    for (const TextCase& c : cases) {
        engine::Language::setOverride(c.code);
        engine::Value* text = CommFunc::getLocalizable(c.key);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), c.text) << c.code << " " << c.key;
    }
}

TEST_F(CommFuncTest, TextTablesAreReadAnewOnEveryCall) {
    // mkdtemp() writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/skylarken-texts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "Data");
    auto writeTable = [&](const char* text) {
        FILE* file = std::fopen((root / "Data/Localizable_en.plist").c_str(), "w");
        // Inside the lambda a failing ASSERT leaves just the lambda, not the test; the comparisons
        // after it would then fail as well.
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "<plist><dict><key>start</key><string>%s</string></dict></plist>", text);
        std::fclose(file);
    };
    useAssets(root.string());
    engine::Language::setOverride("en");
    writeTable("Go");
    EXPECT_EQ(CommFunc::getLocalizable("start")->text(), "Go");
    // Same path, new content: a table kept from the first call would still answer "Go".
    writeTable("Run");
    EXPECT_EQ(CommFunc::getLocalizable("start")->text(), "Run");
    std::filesystem::remove_all(root);
    // With the table gone there is no text left to find, so the key comes back instead of an
    // error.
    EXPECT_EQ(CommFunc::getLocalizable("start")->text(), "start");
}

// Every key a screen asks for has a real text in each shipped table.
TEST_F(CommFuncTest, ShippedTablesHoldEveryKeyTheScreensUse) {
    useAssets(SKYLARKEN_SOURCE_DIR "/assets");
    for (const char* code : {"zh", "ja", "en"}) {
        engine::Language::setOverride(code);
        std::string path = std::string("Data/Localizable_") + code + ".plist";
        // Reads the table directly. getLocalizable() would fall back to English or to the key and
        // so hide a text missing from one language.
        engine::RefPtr<engine::Value> table =
            engine::FileUtils::getInstance().createDictionaryWithContentsOfFile(path);
        for (const char* key : testdata::kScreenTextKeys)
            EXPECT_FALSE(table->textForKey(key).empty()) << path << " " << key;
    }
}

TEST_F(CommFuncTest, FontsAreTheSameForEveryLanguage) {
    for (const char* code : {"zh", "ja", "fr"}) {
        engine::Language::setOverride(code);
        EXPECT_EQ(CommFunc::getLocalizableFont("font_6.fnt"), "fonts/font_6.fnt");
    }
}

// ---- pictures ----

struct PictureCase {
    const char* folder; // below CommFuncPictures
    const char* code;
    const char* expected;
};

// A picture counts only when it loads: the "broken" folder has a cn.png that is text, not a picture.
TEST_F(CommFuncTest, PictureFallsBackFromPngToJpgToEnglish) {
    // Needed first, because a picture is judged by whether it can be decoded.
    engine::SdlImageCodec::install();
    // The order is the language's own png, its own jpg, then the English png. In "broken" the
    // Chinese png exists but does not load, so the jpg wins; in "none" neither Chinese file is
    // there and the English one is named. French has no suffix of its own and goes straight to
    // English.
    const PictureCase cases[] = {
        {"png", "zh", "index/img_title_cn.png"},    {"jpg", "zh", "index/img_title_cn.jpg"},
        {"broken", "zh", "index/img_title_cn.jpg"}, {"none", "zh", "index/img_title_en.png"},
        {"ja", "ja", "index/img_title_ja.jpg"},     {"ja", "fr", "index/img_title_en.png"},
        {"png", "en", "index/img_title_en.png"},
    };
    for (const PictureCase& c : cases) {
        // The texture cache keys pictures by name; a name must be looked up afresh in each folder.
        engine::TextureCache::getInstance().removeAllTextures();
        useAssets(std::string(SKYLARKEN_TEST_DIR "/CommFuncPictures/") + c.folder);
        engine::Language::setOverride(c.code);
        EXPECT_EQ(CommFunc::GetLanFileName("index/img_title"), c.expected) << c.folder << " " << c.code;
    }
    engine::TextureCache::getInstance().removeAllTextures();
}

// ---- press animations ----

constexpr float kStep = 0.01f;

// A running scene with one node on it, stepped in frames of kStep seconds.
class CommFuncSceneTest : public CommFuncTest {
protected:
    void SetUp() override {
        CommFuncTest::SetUp();
        startScene();
    }
    // The director goes first and takes the scene and its nodes with it, while the base fixture's
    // pool and settings are still in place.
    void TearDown() override {
        engine::Director::destroyInstance();
        CommFuncTest::TearDown();
    }
    // Also called in the middle of a test to begin a case afresh. The old director is destroyed
    // with its scene, so a node_ fetched before this call must not be used after it.
    void startScene() {
        engine::Director::destroyInstance();
        director_ = engine::Director::getInstance();
        engine::Scene* scene = engine::Scene::create();
        director_->runWithScene(scene);
        // A step of no length lets the director take up the scene before the node is added, so
        // that measured time starts at 0.
        director_->step(0.0f);
        node_ = engine::Node::create();
        scene->addChild(node_);
        now_ = 0.0f;
        calls_.clear();
    }
    // Steps until the time since the press reaches seconds.
    void runUntil(float seconds) {
        // Half a step of slack absorbs the rounding of the summed floats. For 0.1 the loop goes on
        // at 0.09, as 0.095 is below the target, and stops at 0.10 after ten steps.
        while (now_ + kStep / 2 < seconds) {
            director_->step(kStep);
            now_ += kStep;
        }
    }
    std::function<void(engine::Node*)> recorder() {
        return [this](engine::Node* pressed) {
            EXPECT_EQ(pressed, node_);
            calls_.push_back(now_ + kStep); // runs inside the step that brings the time there
        };
    }

    engine::Director* director_ = nullptr;
    engine::Node* node_ = nullptr; // owned by the scene
    float now_ = 0.0f;
    std::vector<float> calls_; // when each call-back ran
};

TEST_F(CommFuncSceneTest, TanScalesThroughItsStepsAndCallsBackAfterAThirdOfASecond) {
    CommFunc::doTanAnim(node_, recorder());
    // The scale expected at the end of each stage: three stages of 0.1 seconds and a last one of
    // 0.03 back to 1, which makes the 0.33 seconds after which the call-back is due.
    const std::pair<float, float> scales[] = {{0.1f, 1.2f}, {0.2f, 0.9f}, {0.3f, 1.1f}, {0.33f, 1.0f}};
    for (auto [at, scale] : scales) {
        runUntil(at);
        EXPECT_NEAR(node_->getScale(), scale, 1e-4) << "at " << at;
    }
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_NEAR(calls_[0], 0.33f, kStep / 2);
    // Runs well past the end to show that the call-back does not come a second time.
    runUntil(1.0f);
    EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(CommFuncSceneTest, TanIgnoresAPressWhileTheNodeIsBusy) {
    CommFunc::doTanAnim(node_, recorder());
    // In the middle of the second stage, so the node is certainly busy. The second press is
    // dropped and not queued: had it run, another call-back would have come at about 0.15 + 0.33 =
    // 0.48.
    runUntil(0.15f);
    CommFunc::doTanAnim(node_, recorder());
    runUntil(1.0f);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_NEAR(calls_[0], 0.33f, kStep / 2);
    // Once it is done, a new press runs again.
    CommFunc::doTanAnim(node_, recorder());
    runUntil(1.5f);
    EXPECT_EQ(calls_.size(), 2u);
}

struct BlackCase {
    float extra; // duration of the extra action; negative: none
    float delay;
    // Always 0.2 for the tint plus the extra action plus the delay: 0.2 + 0.5 + 0.25 = 0.95 in the
    // third case. A missing extra action adds nothing, and one of length 0 behaves the same.
    float callAt;
};

TEST_F(CommFuncSceneTest, BlackTintsAndCallsBackAfterExtraAndDelay) {
    const BlackCase cases[] = {
        {-1.0f, 0.0f, 0.2f}, {-1.0f, 0.3f, 0.5f}, {0.5f, 0.25f, 0.95f}, {0.0f, 0.1f, 0.3f}};
    for (const BlackCase& c : cases) {
        // A new scene for every case resets the clock and the recorded calls, and rids the node of
        // anything still running.
        startScene();
        engine::FiniteTimeAction* extra = c.extra < 0 ? nullptr : engine::DelayTime::create(c.extra);
        CommFunc::doBlackAnim(node_, recorder(), extra, c.delay);
        // The tint is darkest at 0.1 and has to be back to white at 0.2, before the extra action
        // and the delay begin.
        runUntil(0.1f);
        EXPECT_EQ(node_->getColor(), (engine::Color3B{150, 150, 150}));
        runUntil(0.2f);
        EXPECT_EQ(node_->getColor(), (engine::Color3B{255, 255, 255}));
        // Half a second longer than needed, so that a repeated call-back would be counted.
        runUntil(c.callAt + 0.5f);
        ASSERT_EQ(calls_.size(), 1u) << "extra " << c.extra << " delay " << c.delay;
        EXPECT_NEAR(calls_[0], c.callAt, kStep / 2) << "extra " << c.extra << " delay " << c.delay;
    }
}

TEST_F(CommFuncSceneTest, BlackRunsEvenOnABusyNode) {
    CommFunc::doTanAnim(node_, recorder());
    CommFunc::doBlackAnim(node_, recorder(), nullptr, 0.0f);
    runUntil(1.0f);
    ASSERT_EQ(calls_.size(), 2u);
    // The tint was started second but is shorter, so it reports first. The scaling still finishes
    // at its own time: neither animation cancels the other.
    EXPECT_NEAR(calls_[0], 0.2f, kStep / 2);
    EXPECT_NEAR(calls_[1], 0.33f, kStep / 2);
}

// Receives call-backs as a screen would, through a member taking a Node and one taking a Ref, and
// lists the senders in order.
class Button : public engine::Node {
public:
    static Button* create() { return finishCreate(new Button, true); }
    void pressed(engine::Node* sender) { senders.push_back(sender); }
    // The cast brings the Ref back to a Node. A sender of another type would be listed as null and
    // fail the comparison.
    void pressedAsRef(engine::Ref* sender) { senders.push_back(dynamic_cast<engine::Node*>(sender)); }
    std::vector<engine::Node*> senders;
};

TEST_F(CommFuncSceneTest, MemberCallBacksGetThePressedNode) {
    Button* screen = Button::create();
    node_->addChild(screen);
    // Here the receiver and the pressed node differ, which shows that the sender handed over is
    // the pressed node. In the second press the screen is both.
    CommFunc::doTanAnim(node_, screen, &Button::pressed);
    runUntil(0.4f);
    CommFunc::doBlackAnim(screen, screen, &Button::pressedAsRef, nullptr, 0.0f);
    runUntil(0.7f);
    EXPECT_EQ(screen->senders, (std::vector<engine::Node*>{node_, screen}));
}

// Every localised picture the screens name ships in each language, so none falls back.
TEST_F(CommFuncTest, ShippedPicturesExistInEachLanguage) {
    engine::SdlImageCodec::install();
    // The expected names end in ".png" with the language's own suffix, so for Chinese and Japanese
    // a fallback to jpg or to English shows up as a difference.
    useAssets(SKYLARKEN_SOURCE_DIR "/assets");
    const char* bases[] = {
        "index/img_title",          "ResultLayer/re_title_over", "ResultLayer/re_title_timeout",
        "ResultLayer/re_title_win", "ResultLayer/re_title_draw", "ResultLayer/re_title_lose"};
    for (const char* code : {"zh", "ja", "en"}) {
        engine::Language::setOverride(code);
        std::string suffix = CommFunc::getLanguageFiles().pictureSuffix;
        for (const char* base : bases)
            EXPECT_EQ(CommFunc::GetLanFileName(base), std::string(base) + "_" + suffix + ".png") << code;
    }
    // The cache is shared by the whole process and keyed by name, so the shipped pictures must not
    // stay in it for tests that use other folders.
    engine::TextureCache::getInstance().removeAllTextures();
}

// ---- frame animations ----

// Frames of one small picture under the names the builders make, removed again afterwards.
class CommFuncAnimationTest : public CommFuncSceneTest {
protected:
    void SetUp() override {
        CommFuncSceneTest::SetUp();
        engine::Image image;
        ASSERT_TRUE(image.initWithColor(8, 8, {255, 255, 255, 255}));
        // One white 8 by 8 texture serves all frames; the tests tell them apart by name, not by
        // looks.
        engine::Texture* texture = engine::Texture::createWithImage(std::move(image));
        // The numbered animation plays num4 to num6. num7 is there as well, so a builder that ran
        // one frame too far would find a frame to show.
        for (const char* name : {"still.png", "hero_1.png", "hero_2.png", "hero_3.png", "num4.png",
                                 "num5.png", "num6.png", "num7.png"}) {
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(texture, engine::Rect(0, 0, 8, 8)), name);
            names_.emplace_back(name);
        }
        // Shown before any animation starts, and therefore the frame that has to return after a
        // numbered animation that plays once.
        sprite_ = engine::Sprite::createWithSpriteFrameName("still.png");
        node_->addChild(sprite_);
    }
    void TearDown() override {
        for (const std::string& name : names_)
            engine::SpriteFrameCache::getInstance().removeSpriteFrameByName(name);
        CommFuncSceneTest::TearDown();
    }
    // The name of the frame the sprite shows.
    std::string shown() const {
        for (const std::string& name : names_)
            if (sprite_->isFrameDisplayed(engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name)))
                return name;
        // Matches no expected name, so a sprite showing an unknown frame fails the comparison with
        // a readable value.
        return "?";
    }

    engine::Sprite* sprite_ = nullptr;
    std::vector<std::string> names_;
};

struct AnimationCase {
    bool numbered; // createAnimateWithFrameName1("num", 3, ..., first 4) rather than createAnimate("hero", 3)
    bool loop;
    float at;
    const char* frame;
    bool running;
};

TEST_F(CommFuncAnimationTest, FramesPlayInOrderOnceOrWithoutEnd) {
    // Three frames of 0.1 seconds make a round of 0.3. At 60.15 a loop has done 200 rounds, 60.0
    // seconds, and is 0.15 into the next, on its second frame. The times while running lie
    // mid-frame, so rounding in the summed steps does not tip them into a neighbour.
    const AnimationCase cases[] = {
        {false, false, 0.05f, "hero_1.png", true},
        {false, false, 0.15f, "hero_2.png", true},
        {false, false, 0.25f, "hero_3.png", true},
        {false, false, 0.5f, "hero_3.png", false}, // the last frame stays
        {false, true, 0.35f, "hero_1.png", true},
        {false, true, 60.15f, "hero_2.png", true},
        {true, false, 0.05f, "num4.png", true},
        {true, false, 0.25f, "num6.png", true},
        {true, false, 0.5f, "still.png", false}, // the frame before comes back
        {true, true, 0.45f, "num5.png", true},
    };
    for (const AnimationCase& c : cases) {
        // Called by hand so that every case begins with a new scene and a sprite showing
        // "still.png". The framework's own TearDown() then matches the last SetUp() made here.
        TearDown();
        SetUp();
        engine::Animate* animate = c.numbered
                                       ? CommFunc::createAnimateWithFrameName1("num", 3, 0.1f, c.loop, 4)
                                       : CommFunc::createAnimate("hero", 3, 0.1f, c.loop);
        ASSERT_NE(animate, nullptr);
        sprite_->runAction(animate);
        runUntil(c.at);
        const char* builder = c.numbered ? "numbered" : "plain";
        EXPECT_EQ(shown(), c.frame) << builder << (c.loop ? " loop" : " once") << " at " << c.at;
        // Distinguishes an animation that has finished from one that merely happens to show the
        // expected frame.
        EXPECT_EQ(sprite_->getNumberOfRunningActions() > 0, c.running) << builder << " at " << c.at;
    }
}

// ---- background target ----

TEST_F(CommFuncSceneTest, BackgroundTargetSwallowsTouchesAnywhereOnTheWindow) {
    director_->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
    testsupport::TouchCountingLayer* below = testsupport::TouchCountingLayer::create();
    node_->addChild(below);
    engine::TouchDispatcher* touches = director_->getTouchDispatcher();
    touches->touchBegan(1, {540, 960});
    touches->touchEnded(1, {540, 960});
    // A check of the setup: without it, a layer that never received touches would make the later
    // checks pass for nothing.
    ASSERT_EQ(below->touches, 1) << "the layer below takes touches";

    engine::Menu* cover = CommFunc::createBackgroundTarget();
    node_->addChild(cover);
    EXPECT_EQ(cover->getPosition(), engine::Point(0, 0));
    ASSERT_EQ(cover->getChildrenCount(), 1u);
    engine::Node* item = cover->getChildren()[0];
    // The item is placed by its centre: at 540,960 with a size of 1080 by 1920 it spans the window
    // from 0,0 to 1080,1920. The points tried below are the centre and one point in from each
    // corner.
    EXPECT_EQ(item->getPosition(), engine::Point(540, 960));
    EXPECT_EQ(item->getContentSize(), engine::Size(1080, 1920));
    const engine::Point points[] = {{540, 960}, {1, 1}, {1079, 1919}, {1, 1919}, {1079, 1}};
    for (const engine::Point& at : points) {
        touches->touchBegan(2, at);
        touches->touchEnded(2, at);
        // Still the one touch from before the cover was added.
        EXPECT_EQ(below->touches, 1) << at.x << ", " << at.y;
    }
    // Invisible: nothing of it is drawn over what lies below.
    for (engine::Node* part = item; !part->getChildren().empty(); part = part->getChildren()[0])
        EXPECT_EQ(part->getChildren()[0]->getOpacity(), 0);
}

// ---- calendar days ----

// The store lives in a directory of this process, removed at exit: another suite of this program may
// have made the store first, and it keeps the location it was made with.
class CommFuncDayTest : public CommFuncTest {
protected:
    static void SetUpTestSuite() {
        struct Directory {
            Directory() {
                char pattern[] = "/tmp/skylarken-commfunc-XXXXXX";
                if (mkdtemp(pattern)) path = pattern;
            }
            ~Directory() {
                if (!path.empty()) std::filesystem::remove_all(path);
            }
            std::string path;
        };
        // A static local, so the folder is made on the first call and its destructor removes it
        // when the process exits.
        static Directory directory;
        // If no folder could be made the writable path stays as it was, and the destructor has
        // nothing to remove.
        if (!directory.path.empty()) engine::FileUtils::getInstance().setWritablePath(directory.path);
    }
    void SetUp() override {
        CommFuncTest::SetUp();
        forget();
    }
    // Removes the value together with the digest that UserDefault keeps for it under a second key,
    // so that a test really starts with nothing stored.
    static void forget() {
        engine::SettingsStore& store = engine::SettingsStore::getInstance();
        store.remove(kKey);
        store.remove(game::UserDefault::digestKey(kKey));
    }
    static void setToday(CommFunc::Day day) {
        CommFunc::setClock([day] { return day; });
    }
    // Reads through UserDefault, so a value that does not match its digest is not simply handed
    // back.
    static std::string stored() { return game::UserDefault::getStrCfgByKey(kKey); }

    static constexpr const char* kKey = "year_month_day";
};

TEST_F(CommFuncDayTest, NothingStoredIsAnotherDayAndSavingMakesItToday) {
    setToday({2015, 3, 7});
    {
        LogCapture log;
        // Nothing is stored, so the answer is false, and the flag makes the same call write
        // today's date. Asking again below therefore gives true.
        EXPECT_FALSE(CommFunc::isTheSameDay(kKey, true));
        EXPECT_TRUE(log.saw("不同天"));
        EXPECT_FALSE(log.saw("同一天"));
    }
    EXPECT_EQ(stored(), "2015-03-07");
    // A second capture begins with an empty list, so the lines of the first question cannot
    // satisfy these checks.
    LogCapture log;
    EXPECT_TRUE(CommFunc::isTheSameDay(kKey, true));
    EXPECT_TRUE(log.saw("同一天"));
    EXPECT_FALSE(log.saw("不同天"));

    setToday({2015, 3, 8});
    EXPECT_FALSE(CommFunc::isTheSameDay(kKey, false));
    EXPECT_EQ(stored(), "2015-03-07") << "not saved without the flag";
}

struct StoredDayCase {
    const char* value; // through the protected store; nullptr: nothing stored
    CommFunc::Day today;
    bool same;
};

TEST_F(CommFuncDayTest, StoredDayIsComparedByItsNumbers) {
    const StoredDayCase cases[] = {
        {"2015-03-07", {2015, 3, 7}, true},
        {"2015-3-7", {2015, 3, 7}, true},
        {"2015-03-07", {2016, 3, 7}, false},
        {"2015-03-07", {2015, 4, 7}, false},
        {"2015-03-07", {2015, 3, 6}, false},
        {"2015-03", {2015, 3, 1}, false},
        {"garbage", {2015, 3, 7}, false},
        // Unreadable days count as 2000-02-21.
        {"2015-03", {2000, 2, 21}, true},
        {nullptr, {2000, 2, 21}, true},
    };
    for (const StoredDayCase& c : cases) {
        forget();
        // Saved through UserDefault so that the digest fits. The unreadable cases then fail for
        // their text alone.
        if (c.value) game::UserDefault::saveDataByKeyValue(kKey, c.value);
        setToday(c.today);
        EXPECT_EQ(CommFunc::isTheSameDay(kKey, false), c.same) << (c.value ? c.value : "(none)");
    }
}

TEST_F(CommFuncDayTest, TamperedDayCountsAsLongAgoAndIsReplaced) {
    setToday({2015, 3, 7});
    CommFunc::saveCurData(kKey);
    // Written past UserDefault, so the digest still belongs to 2015-03-07. Today is then set to
    // the very day written here, so comparing the bare text would wrongly answer true.
    engine::SettingsStore::getInstance().setStringForKey(kKey, "2015-03-08");
    setToday({2015, 3, 8});
    EXPECT_FALSE(CommFunc::isTheSameDay(kKey, true));
    // The flag replaced the mismatched value with today's date and a fitting digest, which is why
    // the next question is answered with true.
    EXPECT_EQ(stored(), "2015-03-08");
    EXPECT_TRUE(CommFunc::isTheSameDay(kKey, false));
}

TEST_F(CommFuncDayTest, SaveReturnsTheKeyAndPadsMonthAndDay) {
    setToday({2031, 12, 1});
    // The return value is the key that was passed in, not the date that was written.
    EXPECT_STREQ(CommFunc::saveCurData(kKey), kKey);
    EXPECT_EQ(stored(), "2031-12-01");
}

TEST_F(CommFuncDayTest, WithoutAClockHookTodayIsTheLocalDate) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CommFunc::Day today = CommFunc::today();
    // Tolerates the date turning over between the two reads.
    if (today.day != local.tm_mday) return;
    // tm counts years from 1900 and months from 0, so March 2015 is held as 115 and 2.
    EXPECT_EQ(today, (CommFunc::Day{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}));
}

} // namespace
