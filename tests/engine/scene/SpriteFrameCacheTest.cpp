/*
 * Loads sprite sheet descriptions into the shared SpriteFrameCache and checks which frames come
 * back by name. A test builds or reads a property list, pairs it with a blank texture and a sheet
 * name, then compares the number of frames added and the geometry of some of them. The sheet name
 * is what removal later works by. The cache is one instance for the whole process, so the fixture
 * empties it after each test to keep names from leaking into the next.
 */
#include "engine/scene/SpriteFrameCache.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/data/PlistReader.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Sprite.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace engine {
namespace {

// Fully transparent pixels are enough, because these tests compare rectangles and texture
// pointers, not colours.
RefPtr<Texture> blankPage(int width, int height) {
    Image image;
    image.initWithColor(width, height, {0, 0, 0, 0});
    return Texture::createWithImage(std::move(image));
}

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed, so pool_ is still alive while the
    // cache lets go of its frames.
    void TearDown() override { SpriteFrameCache::getInstance().removeSpriteFrames(); }
    AutoreleasePool pool_;
};

TEST_F(SpriteFrameCacheTest, ReadsARealFormat2Sheet) {
    const std::string plist =
        std::string(SKYLARKEN_SHARED_FIXTURES) + "/thirdparty/sheet/textureTransparentPack.plist";
    // The sheet lives outside this test's source, so a checkout without it skips the test instead
    // of failing.
    if (!std::filesystem::exists(plist)) GTEST_SKIP() << "shared fixtures not found at " << plist;
    RefPtr<Value> sheet = FileUtils::getInstance().createDictionaryWithContentsOfFile(plist);
    RefPtr<Texture> page = blankPage(512, 1024);
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    // All ten frames of the sheet must be accepted, though only four are compared below.
    ASSERT_EQ(cache.addSpriteFramesWithDictionary(*sheet, page.get(), plist), 10);

    struct Expected {
        const char* name;
        Rect rect;
        bool rotated;
        Point offset;
        Size original;
    };
    // Rectangles keep the upright size even when the picture lies turned on the page. E1.png
    // starts at x 473 and is 55 wide, which would end at 528 on a 512 page; turned, it takes 31
    // across and ends at 504.
    const Expected frames[] = {
        {"E0.png", {324, 89, 46, 26}, false, {-1, 0}, {48, 28}},
        {"E1.png", {473, 2, 55, 31}, true, {-1, 0}, {61, 31}},
        {"E2.png", {469, 59, 55, 41}, true, {1, -1}, {57, 45}},
        {"bg01.png", {2, 2, 320, 575}, false, {0, 0}, {320, 575}},
    };
    for (const Expected& e : frames) {
        SpriteFrame* frame = cache.getSpriteFrameByName(e.name);
        ASSERT_NE(frame, nullptr) << e.name;
        EXPECT_EQ(frame->getRect(), e.rect) << e.name;
        EXPECT_EQ(frame->isRotated(), e.rotated) << e.name;
        EXPECT_EQ(frame->getOffset(), e.offset) << e.name;
        EXPECT_EQ(frame->getOriginalSize(), e.original) << e.name;
        EXPECT_EQ(frame->getTexture(), page.get()) << e.name;
        EXPECT_EQ(frame->getName(), e.name);
    }
    // A sprite of a trimmed frame measures the untrimmed picture.
    Sprite* sprite = Sprite::createWithSpriteFrameName("E1.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(61, 31));
    EXPECT_EQ(sprite->getFrameName(), "E1.png");
}

TEST_F(SpriteFrameCacheTest, ReadsFormats0And3AndSkipsBadFrames) {
    // Only a.png is usable here: broken.png has a rectangle without a size, and empty.png has a
    // width of zero. Both are passed over without spoiling the rest of the sheet.
    const char* document = R"(<plist><dict>
        <key>frames</key><dict>
          <key>a.png</key><dict><key>textureRect</key><string>{{1,2},{40,30}}</string>
            <key>spriteOffset</key><string>{2,-3}</string><key>textureRotated</key><true/>
            <key>spriteSourceSize</key><string>{34,46}</string><key>spriteSize</key><string>{30,40}</string>
            <key>aliases</key><array><string>a-alias.png</string></array></dict>
          <key>broken.png</key><dict><key>textureRect</key><string>{{1,2}}</string></dict>
          <key>empty.png</key><dict><key>textureRect</key><string>{{0,0},{0,5}}</string>
            <key>spriteOffset</key><string>{0,0}</string><key>spriteSourceSize</key><string>{1,5}</string></dict>
        </dict>
        <key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict></plist>)";
    RefPtr<Value> sheet = PlistReader::parse(document);
    RefPtr<Texture> page = blankPage(64, 64);
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    // The result is 1, so the alias of a.png is not counted as a frame of its own.
    EXPECT_EQ(cache.addSpriteFramesWithDictionary(*sheet, page.get(), "three"), 1);
    SpriteFrame* frame = cache.getSpriteFrameByName("a.png");
    ASSERT_NE(frame, nullptr);
    // The position comes from textureRect but the size from spriteSize: textureRect says 40 x 30,
    // spriteSize says 30 x 40, and the latter is expected.
    EXPECT_EQ(frame->getRect(), Rect(1, 2, 30, 40));
    EXPECT_TRUE(frame->isRotated());
    EXPECT_EQ(frame->getOffset(), Point(2, -3));
    EXPECT_EQ(frame->getOriginalSize(), Size(34, 46));
    // An alias leads to the very same frame object, not to a copy.
    EXPECT_EQ(cache.getSpriteFrameByName("a-alias.png"), frame);
    EXPECT_EQ(cache.getSpriteFrameByName("broken.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("empty.png"), nullptr);

    // Without a metadata entry the sheet is read as format 0, where each number has its own key.
    // The original width of -8 must come out as 8, so the sign is dropped.
    const char* format0 = R"(<plist><dict><key>frames</key><dict>
          <key>z.png</key><dict><key>x</key><integer>4</integer><key>y</key><integer>5</integer>
            <key>width</key><integer>6</integer><key>height</key><integer>7</integer>
            <key>offsetX</key><real>1</real><key>offsetY</key><real>0</real>
            <key>originalWidth</key><integer>-8</integer><key>originalHeight</key><integer>9</integer></dict>
        </dict></dict></plist>)";
    RefPtr<Value> old = PlistReader::parse(format0);
    EXPECT_EQ(cache.addSpriteFramesWithDictionary(*old, page.get(), "zero"), 1);
    ASSERT_NE(cache.getSpriteFrameByName("z.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("z.png")->getOriginalSize(), Size(8, 9));

    RefPtr<Value> future = PlistReader::parse(
        "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>7</integer>"
        "</dict></dict></plist>");
    EXPECT_EQ(cache.addSpriteFramesWithDictionary(*future, page.get(), "seven"), 0);
    EXPECT_FALSE(cache.addSpriteFramesWithFile("no/such/sheet.plist"));
}

TEST_F(SpriteFrameCacheTest, RemovingASheetKeepsFramesAnotherSheetReplaced) {
    // Builds a format 2 sheet with one untrimmed 4 x 4 frame for each letter: "ab" gives a.png and
    // b.png.
    auto sheetWith = [](const char* names) {
        std::string document = "<plist><dict><key>frames</key><dict>";
        for (const char* name = names; *name != '\0'; ++name) {
            document +=
                std::string("<key>") + *name +
                ".png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict>";
        }
        document +=
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
        return PlistReader::parse(document);
    };
    RefPtr<Texture> first = blankPage(8, 8);
    RefPtr<Texture> second = blankPage(8, 8);
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithDictionary(*sheetWith("ab"), first.get(), "first");
    // Both sheets hold b.png, and the later one wins. Removing "first" must therefore take away
    // a.png only, since b.png now belongs to "second".
    cache.addSpriteFramesWithDictionary(*sheetWith("bc"), second.get(), "second");
    EXPECT_EQ(cache.getSpriteFrameByName("b.png")->getTexture(), second.get());

    // The lookup hands out a plain pointer, so the reference has to be taken before the sheet is
    // removed.
    RefPtr<SpriteFrame> held = cache.getSpriteFrameByName("a.png");
    cache.removeSpriteFramesFromFile("first");
    EXPECT_FALSE(cache.isSheetLoaded("first"));
    EXPECT_EQ(cache.getSpriteFrameByName("a.png"), nullptr);
    EXPECT_NE(cache.getSpriteFrameByName("b.png"), nullptr);
    EXPECT_NE(cache.getSpriteFrameByName("c.png"), nullptr);
    // A frame held elsewhere outlives its removal, texture included.
    EXPECT_EQ(held->getTexture(), first.get());
}

} // namespace
} // namespace engine
