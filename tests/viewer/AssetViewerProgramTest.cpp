// The asset viewer on real tool output: what each fixture looks like on screen, checked against the
// file's own numbers, and the one-line refusals of files it cannot show.
#include "ViewerRun.h"
#include "engine/base/Rect.h"
#include "engine/scene/BMFontConfiguration.h"
#include "tests/support/PvrFiles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace viewer::test {
namespace {

using engine::Color4B;
using engine::Image;
using engine::Rect;

constexpr double kMatchTolerance = 6.0; // mean difference per channel over opaque pixels

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used in the test
// body itself. In a helper function it would leave only the helper, and the test would go on
// without its files.
#define SKIP_WITHOUT_FIXTURES()                                                                              \
    if (!fs::exists(kFixtures)) GTEST_SKIP() << "shared fixtures not found at " << kFixtures

// The mean difference per channel between the page's opaque pixels of src (y down) and the screenshot
// where that picture should stand upright with its top-left corner at (left, top). A rotated source is
// stored turned 90 degrees clockwise: it is h x w in the page for a w x h picture.
double pictureDifference(const Image& shot, int left, int top, const Image& page, const Rect& src,
                         bool rotated) {
    // src is measured as it lies in the page, so a turned source has its sides swapped to get the
    // upright w and h: 7 x 4 in the page is a picture 4 wide and 7 high.
    const int w = static_cast<int>(rotated ? src.size.height : src.size.width);
    const int h = static_cast<int>(rotated ? src.size.width : src.size.height);
    const int sx = static_cast<int>(src.origin.x), sy = static_cast<int>(src.origin.y);
    double total = 0.0;
    long compared = 0;
    for (int v = 0; v < h; ++v) {
        for (int u = 0; u < w; ++u) {
            // Undoes the clockwise turn: the upright top-left pixel is at the top right of the
            // stored block. For a 7 x 4 block at (5, 3), (u, v) = (0, 0) reads page pixel (11, 3),
            // and the bottom-left (0, 6) reads (5, 3).
            const Color4B expected =
                rotated ? page.getPixel(sx + (h - 1 - v), sy + u) : page.getPixel(sx + u, sy + v);
            // A pixel that is not fully opaque is mixed with whatever is drawn behind it, so its
            // colour on screen cannot be predicted from the page alone.
            if (expected.a != 255) continue;
            const Color4B got = shot.getPixel(left + u, top + v);
            total +=
                std::abs(got.r - expected.r) + std::abs(got.g - expected.g) + std::abs(got.b - expected.b);
            // Counts channels, not pixels, so the tolerance is in colour steps per channel.
            compared += 3;
        }
    }
    // With no opaque pixel there is nothing to compare. Infinity makes the caller's upper bound
    // fail, where 0 would pass as a perfect match.
    return compared == 0 ? std::numeric_limits<double>::infinity() : total / static_cast<double>(compared);
}

// The picture matches at (left, top) and worse at every placement up to two pixels off.
void expectPictureAt(const Image& shot, int left, int top, const Image& page, const Rect& src, bool rotated,
                     const std::string& what) {
    // The limit alone would also accept a soft or evenly coloured picture that sits a pixel off.
    // The 24 neighbouring placements pin the position, and because the comparison is strict, a tie
    // fails too.
    const double here = pictureDifference(shot, left, top, page, src, rotated);
    EXPECT_LT(here, kMatchTolerance) << what;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (dx == 0 && dy == 0) continue;
            EXPECT_LT(here, pictureDifference(shot, left + dx, top + dy, page, src, rotated))
                << what << " matches better shifted by " << dx << "," << dy;
        }
    }
}

// Each object in the dump must have a "class", as the const lookup does not allow for a missing
// key. A dump that is null or did not parse is not an object, so it gives an empty list and the
// callers' size checks fail.
std::vector<nlohmann::json> nodesOfClass(const nlohmann::json& dump, const std::string& name) {
    std::vector<nlohmann::json> found;
    collect(
        dump, [&](const nlohmann::json& node) { return node["class"] == name; }, found);
    return found;
}

// Pixels below the caption strip that differ from the background (the colour of the lower-left corner).
struct Ink {
    long count = 0;
    // Sums while the pixels are being scanned and means only after the final division. Both stay 0
    // when no ink is found, so look at count first.
    double meanX = 0.0, meanY = 0.0;
};
Ink inkOf(const Image& shot) {
    const Color4B background = shot.getPixel(0, shot.getHeight() - 1);
    Ink ink;
    // The 70-row caption strip is given for a full 1920-row screenshot and scaled to the height of
    // this one: 480 rows skip 17. The multiplication comes first because 70 / kHeight is 0 in
    // integers.
    for (int y = shot.getHeight() * 70 / kHeight; y < shot.getHeight(); ++y) {
        for (int x = 0; x < shot.getWidth(); ++x) {
            // Compared with no tolerance, so even the faintest trace of a particle or an edge
            // counts as ink.
            if (sameColour(shot.getPixel(x, y), background)) continue;
            ++ink.count;
            ink.meanX += x;
            ink.meanY += y;
        }
    }
    // The guard covers both divisions, which the comma joins into one statement, and keeps an
    // empty picture from dividing 0 by 0.
    if (ink.count > 0)
        ink.meanX /= static_cast<double>(ink.count), ink.meanY /= static_cast<double>(ink.count);
    return ink;
}

// The dump tells where each sprite's box is, and the plist's numbers tell where in that box the
// trimmed picture belongs. The screenshot is then compared with the page at exactly that place.
TEST(AssetViewerTest, SheetFramesStandUprightAtTheirUntrimmedSizeWithTheirNames) {
    SKIP_WITHOUT_FIXTURES();
    ScratchDir scratch;
    // A relative path, from the fixtures' folder: the page is found beside the sheet.
    const ViewRun run = view("sheet/textureTransparentPack.plist", "", scratch,
                             "wait 1\ndump\nscreenshot " + (scratch / "shot.png").string() + "\n", kFixtures);
    // The status is -1 when the program could not be started or did not exit normally, so this
    // check also covers a crash.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const nlohmann::json dump = dumpOf(run.out);
    const Image shot = loadPicture(scratch / "shot.png");
    const Image page = loadPicture(kFixtures / "sheet/textureTransparentPack.png");
    // loadPicture does not report a failed load, so the size is checked before any pixel is read.
    // The boxes from the dump are also valid as pixel positions only at render scale 1, where the
    // screenshot is 1080 wide.
    ASSERT_EQ(shot.getWidth(), kWidth);
    ASSERT_EQ(page.getWidth(), 512);

    std::map<std::string, nlohmann::json> sprites;
    // Keyed by frame name, so sprites that carry no frame are left out and two sprites of one
    // frame count once: the 10 below are distinct names.
    for (const nlohmann::json& sprite : nodesOfClass(dump, "Sprite")) {
        if (sprite.contains("frame")) sprites[sprite["frame"]] = sprite;
    }
    EXPECT_EQ(sprites.size(), 10u);
    std::vector<std::string> names;
    for (const nlohmann::json& label : nodesOfClass(dump, "LabelTTF"))
        names.push_back(label.value("text", ""));

    // As the plist has them: where each picture lies in the page, whether it is stored turned, its
    // offset (y up) and untrimmed size.
    const struct {
        const char* name;
        // The page position together with the upright size. E1 is listed as 55 x 31 although it
        // takes up 31 x 55 in the page.
        Rect rect;
        bool rotated;
        float offsetX, offsetY;
        int width, height;
    } frames[] = {
        {"E0.png", {324, 89, 46, 26}, false, -1, 0, 48, 28},
        {"E1.png", {473, 2, 55, 31}, true, -1, 0, 61, 31},
        {"E2.png", {469, 59, 55, 41}, true, 1, -1, 57, 45},
        {"bg01.png", {2, 2, 320, 575}, false, 0, 0, 320, 575},
    };
    for (const auto& f : frames) {
        // Must come before the lookups below, since operator[] on the map would add a null entry
        // for a missing name.
        ASSERT_TRUE(sprites.count(f.name)) << f.name;
        const PixelBox box = pixelBox(sprites[f.name]);
        EXPECT_EQ(box.width, f.width) << f.name;
        EXPECT_EQ(box.height, f.height) << f.name;
        // Centres the trimmed picture in its untrimmed box and then adds the offset. E1 is 55 wide
        // in a box of 61 with offset -1, so it starts at 6 / 2 - 1 = 2 pixels from the left.
        const int left =
            box.left + (f.width - static_cast<int>(f.rect.size.width)) / 2 + static_cast<int>(f.offsetX);
        // The offset is subtracted because it points up while screenshot rows count down. E2 is 41
        // high in a box of 45 with offset -1, so it starts 4 / 2 + 1 = 3 rows from the top.
        const int top =
            box.top + (f.height - static_cast<int>(f.rect.size.height)) / 2 - static_cast<int>(f.offsetY);
        // Swaps the sides back to the stored shape that pictureDifference expects. E1 becomes 31 x
        // 55 at (473, 2); left at 55 wide it would run to x = 528, past the edge of the 512-wide
        // page.
        const Rect stored =
            f.rotated ? Rect(f.rect.origin.x, f.rect.origin.y, f.rect.size.height, f.rect.size.width)
                      : f.rect;
        expectPictureAt(shot, left, top, page, stored, f.rotated, f.name);
        EXPECT_NE(std::find(names.begin(), names.end(), f.name), names.end()) << f.name << " has no label";
    }
    // The two columns that E2's trim took off its left side show the bare cell.
    const PixelBox e2 = pixelBox(sprites["E2.png"]);
    // E2's picture starts 2 columns and 3 rows into its box, so this corner shows the cell and not
    // the picture. The next check makes sure that the cell itself differs from the background.
    const Color4B cell = shot.getPixel(e2.left, e2.top);
    EXPECT_FALSE(sameColour(cell, shot.getPixel(0, kHeight - 1)));
    // The second column is the telling one. If the offset of 1 were ignored, the centred picture
    // would start at column 1 and cover it.
    for (int y = e2.top; y < e2.top + e2.height; ++y) {
        EXPECT_TRUE(sameColour(shot.getPixel(e2.left + 1, y), cell)) << y;
    }
}

// Format 3 measures a rotated frame's textureRect as it lies in the page (turned); its own size is
// spriteSize. The two differ here, so taking the size from textureRect cuts the wrong part of the page.
TEST(AssetViewerTest, Format3RotatedFrameStandsUprightAtItsOwnSize) {
    ScratchDir scratch;
    // These files belong to the tests' own folder, so this test runs even where the shared
    // fixtures are absent.
    const fs::path folder = fs::path(SKYLARKEN_TEST_DIR) / "format3";
    const ViewRun run = view("turned.plist", "", scratch,
                             "wait 1\ndump\nscreenshot " + (scratch / "shot.png").string() + "\n", folder);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<nlohmann::json> sprites = nodesOfClass(dumpOf(run.out), "Sprite");
    ASSERT_EQ(sprites.size(), 1u);
    // The expected corner follows from the cell's size: (6 - 4) / 2 + 1 = 2 from the left, and (9
    // - 7) / 2 + 1 = 2 from the top, as an offset of -1 moves the picture down.
    const PixelBox box = pixelBox(sprites[0]);
    EXPECT_EQ(box.width, 6);
    EXPECT_EQ(box.height, 9);
    // A 4 x 7 picture, offset (1, -1) from the centre of its 6 x 9 cell, stored 7 x 4 at (5, 3).
    expectPictureAt(loadPicture(scratch / "shot.png"), box.left + 1 + 1, box.top + 1 + 1,
                    loadPicture(folder / "turned.png"), {5, 3, 7, 4}, true, "turned.png");
}

// The same sheet with its page as a PNG and as an RGBA8888 ".pvr.ccz" shows exactly the same.
TEST(AssetViewerTest, ASheetWithACompressedPvrPageShowsExactlyAsWithItsPng) {
    struct Sheet {
        fs::path plist;
        fs::path page;
    };
    std::vector<Sheet> sheets = {{fs::path(SKYLARKEN_TEST_DIR) / "format3/turned.plist",
                                  fs::path(SKYLARKEN_TEST_DIR) / "format3/turned.png"}};
    // Without the shared fixtures the test still runs, on the small sheet alone.
    if (fs::exists(kFixtures))
        sheets.push_back({kFixtures / "sheet/textureTransparentPack.plist",
                          kFixtures / "sheet/textureTransparentPack.png"});
    for (const Sheet& sheet : sheets) {
        // One folder per sheet, because both sheets write to the same "png" and "pvr" subfolders.
        ScratchDir scratch;
        // Writes a copy of the sheet that names the given page, puts the page's bytes beside it
        // and returns a screenshot of the result. Both runs use the same sheet name, so the
        // captions cannot differ by it.
        auto showWithPage = [&](const std::string& folder, const std::string& pageName,
                                const std::string& page) {
            fs::create_directories(scratch / folder);
            std::string plist = readText(sheet.plist);
            // Replaces the text of the first <string> after the key, so the plist must have that
            // key with its value following it.
            const std::size_t key = plist.find("<key>textureFileName</key>");
            const std::size_t open = plist.find("<string>", key) + std::string("<string>").size();
            plist.replace(open, plist.find("</string>", open) - open, pageName);
            // The unnamed stream is closed at the end of the statement, so the bytes are on disk
            // before the viewer starts. A named stream would still be open at that point.
            std::ofstream(scratch / folder / "sheet.plist", std::ios::binary) << plist;
            std::ofstream(scratch / folder / pageName, std::ios::binary) << page;
            const fs::path shot = scratch / (folder + ".png");
            const ViewRun run =
                view("sheet.plist", "--screenshot " + shot.string(), scratch, "", scratch / folder);
            // EXPECT and not ASSERT, because a fatal assertion returns nothing and this lambda
            // returns an Image. A failed run is caught by the width checks after the calls.
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            return loadPicture(shot);
        };
        const Image png = showWithPage("png", "page.png", readText(sheet.page));
        // The PVR page is made from the decoded pixels of the PNG, so any difference on screen
        // comes from how the page is stored or read.
        const Image pvr = showWithPage("pvr", "page.pvr.ccz",
                                       engine::test::ccz(engine::test::pvr3Of(loadPicture(sheet.page))));
        ASSERT_EQ(png.getWidth(), kWidth) << sheet.plist;
        ASSERT_EQ(pvr.getWidth(), kWidth) << sheet.plist;
        ASSERT_EQ(png.getHeight(), pvr.getHeight());
        long differing = 0;
        for (int y = 0; y < png.getHeight(); ++y) {
            for (int x = 0; x < png.getWidth(); ++x)
                differing += png.getPixel(x, y) == pvr.getPixel(x, y) ? 0 : 1;
        }
        EXPECT_EQ(differing, 0) << sheet.plist;
        // Something of the sheet shows at all: more than the background and the caption.
        EXPECT_GT(inkOf(png).count, 100) << sheet.plist;
    }
}

TEST(AssetViewerTest, FontGlyphsStandWhereTheirMetricsSayAndTheSampleIsALineLower) {
    SKIP_WITHOUT_FIXTURES();
    ScratchDir scratch;
    const fs::path fnt = kFixtures / "font/scorefont.fnt";
    const ViewRun run =
        view(fnt.string(), "", scratch, "wait 1\ndump\nscreenshot " + (scratch / "shot.png").string() + "\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The expected places come from the font's own metrics, and the parsed pointer is also what
    // the glyph loop below reads from.
    const auto font = engine::BMFontConfiguration::parse(readText(fnt), fnt.string());
    ASSERT_TRUE(font);
    ASSERT_EQ(font->getLineHeight(), 43);
    const Image shot = loadPicture(scratch / "shot.png");
    const Image page = loadPicture(kFixtures / "font/scorefont.png");

    const std::vector<nlohmann::json> labels = nodesOfClass(dumpOf(run.out), "LabelBMFont");
    ASSERT_EQ(labels.size(), 2u);
    // The whole set in code-point order (its space shows nothing), then the sample: digits only, as the
    // font has no letters.
    EXPECT_EQ(labels[0]["text"], "0123456789");
    EXPECT_EQ(labels[1]["text"], "0123456789");
    const PixelBox set = pixelBox(labels[0]);
    const PixelBox sample = pixelBox(labels[1]);
    EXPECT_EQ(set.height, 43);
    // The sample's top is one whole line height below the bottom of the set, so an empty line lies
    // between the two.
    EXPECT_EQ(sample.top - (set.top + set.height), 43);
    EXPECT_EQ(sample.left, set.left);

    for (const PixelBox& line : {set, sample}) {
        // The pen moves by xAdvance only, while xOffset shifts just the glyph being drawn. With
        // advances of 22, the last digit has its pen at 9 * 22 = 198, and its xOffset of 2 puts
        // the picture at 200.
        int pen = line.left;
        for (char32_t c = U'0'; c <= U'9'; ++c) {
            const engine::BMFontGlyph* glyph = font->getGlyph(c);
            ASSERT_TRUE(glyph);
            expectPictureAt(shot, pen + glyph->xOffset, line.top + glyph->yOffset, page, glyph->rect, false,
                            std::string("glyph ") + static_cast<char>(c));
            pen += glyph->xAdvance;
        }
    }
}

TEST(AssetViewerTest, ParticleBurstShowsAtTheCentreThenLivesOut) {
    SKIP_WITHOUT_FIXTURES();
    ScratchDir scratch;
    const std::string plist = (kFixtures / "particle/taken-gem.plist").string();
    // Each case is a new run stopped at another age of the burst. At 60 frames a second, 5 and 30
    // frames are 0.08 s and 0.5 s, while 120 frames are 2 s, longer than any particle lives.
    const struct {
        int frames;
        bool particles;
    } cases[] = {{0, false}, {5, true}, {30, true}, {120, false}}; // the longest life is 1.43 s
    for (const auto& c : cases) {
        const fs::path shot = scratch / ("shot" + std::to_string(c.frames) + ".png");
        const ViewRun run =
            view(plist, "--seed 7 --frames " + std::to_string(c.frames) + " --screenshot " + shot.string(),
                 scratch);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const Ink ink = inkOf(loadPicture(shot));
        // Exactly no ink is required here, and the means say nothing without ink, so the position
        // checks are passed over.
        if (!c.particles) {
            EXPECT_EQ(ink.count, 0) << "frame " << c.frames;
            continue;
        }
        EXPECT_GT(ink.count, 100) << "frame " << c.frames;
        EXPECT_NEAR(ink.meanX, kWidth / 2.0, 40.0) << "frame " << c.frames;
        EXPECT_NEAR(ink.meanY, kHeight / 2.0, 40.0) << "frame " << c.frames;
    }
}

TEST(AssetViewerTest, ArmatureBonesStandWhereTheKeyFramesPutThem) {
    SKIP_WITHOUT_FIXTURES();
    ScratchDir scratch;
    const std::string file = (kFixtures / "armature/bear.ExportJson").string();
    // The file is read here as plain JSON, so the expected positions do not depend on the engine's
    // own armature reader.
    const nlohmann::json json = nlohmann::json::parse(readText(file));
    // Held at frame 0 although the script runs on: the pose of key frame 0.
    const ViewRun first = view(file, "--frames 0", scratch,
                               "wait 30\ndump\nscreenshot " + (scratch / "f0.png").string() + "\n");
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::vector<nlohmann::json> armatures = nodesOfClass(dumpOf(first.out), "Armature");
    ASSERT_EQ(armatures.size(), 1u);
    // The armature's place in the scene, with y up. Bone positions in the file are relative to it.
    const double originX = armatures[0]["x"], originY = armatures[0]["y"];
    std::vector<nlohmann::json> captions;
    collect(
        dumpOf(first.out), [](const nlohmann::json& n) { return n.value("text", "") == "bear: Animation1"; },
        captions);
    EXPECT_EQ(captions.size(), 1u);

    // Animation1 advances 60 x 1/6 frames a second: 60 program frames reach key frame 10, 120 wrap to 0.
    for (const int frames : {60, 120}) {
        const fs::path shot = scratch / ("f" + std::to_string(frames) + ".png");
        const ViewRun run =
            view(file, "--frames " + std::to_string(frames) + " --screenshot " + shot.string(), scratch);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
    const Image atStart = loadPicture(scratch / "f0.png");
    const Image atTen = loadPicture(scratch / "f60.png");
    const Image wrapped = loadPicture(scratch / "f120.png");
    const Color4B background = atStart.getPixel(0, kHeight - 1);

    const nlohmann::json& movement = json["animation_data"][0]["mov_data"][0];
    // The loop below reads the first movement, so it has to be the one that the caption names.
    ASSERT_EQ(movement["name"], "Animation1");
    int bonesChecked = 0;
    for (const nlohmann::json& bone : json["armature_data"][0]["bone_data"]) {
        // A bone with no display data draws nothing, so there is no pixel to look for.
        if (bone.value("display_data", nlohmann::json::array()).empty()) continue;
        for (const nlohmann::json& track : movement["mov_bone_data"]) {
            if (track["name"] != bone["name"]) continue;
            for (const nlohmann::json& key : track["frame_data"]) {
                const int index = key["fi"];
                // Only these two key frames have a screenshot to compare with.
                if (index != 0 && index != 10) continue;
                // A key frame holds a shift from the bone's setup position, with 0 for a missing
                // value. A head set up at (61.75, 48.20) and shifted by (-1, -4.8) is expected at
                // (60.75, 43.40) from the armature's origin.
                const double x = originX + bone["x"].get<double>() + key.value("x", 0.0);
                const double y = originY + bone["y"].get<double>() + key.value("y", 0.0);
                const Image& shot = index == 0 ? atStart : atTen;
                // Turns the y-up scene position into a screenshot row that counts down from the
                // top.
                const Color4B there = shot.getPixel(static_cast<int>(std::lround(x)),
                                                    static_cast<int>(std::lround(kHeight - y)));
                EXPECT_FALSE(sameColour(there, background))
                    << bone["name"] << " shows nothing at key frame " << index;
            }
        }
        ++bonesChecked;
    }
    // Guards against a file whose lists are empty, for which the loop would pass without looking
    // at anything.
    EXPECT_EQ(bonesChecked, 10);

    long moved = 0, differs = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Shows that the pose really changes by key frame 10. Without it, an animation that
            // never moved would pass the wrap check below.
            moved += sameColour(atStart.getPixel(x, y), atTen.getPixel(x, y)) ? 0 : 1;
            // Here each channel may be off by up to 2 and still count as the same, while the count
            // above is exact.
            differs += sameColour(atStart.getPixel(x, y), wrapped.getPixel(x, y), 2) ? 0 : 1;
        }
    }
    EXPECT_GT(moved, 100);
    EXPECT_EQ(differs, 0);
}

TEST(AssetViewerTest, PictureShowsItselfCentred) {
    SKIP_WITHOUT_FIXTURES();
    ScratchDir scratch;
    const fs::path file = kFixtures / "sheet/textureTransparentPack.png";
    const ViewRun run = view(file.string(), "", scratch,
                             "wait 1\ndump\nscreenshot " + (scratch / "shot.png").string() + "\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<nlohmann::json> sprites = nodesOfClass(dumpOf(run.out), "Sprite");
    ASSERT_EQ(sprites.size(), 1u);
    const PixelBox box = pixelBox(sprites[0]);
    // The picture is shown pixel for pixel, as 512 x 1024 fits in the 1080 x 1920 view without
    // scaling. Centred, its left edge is near (1080 - 512) / 2 = 284.
    EXPECT_EQ(box.width, 512);
    EXPECT_EQ(box.height, 1024);
    EXPECT_NEAR(box.left + box.width / 2.0, kWidth / 2.0, 1.0);
    expectPictureAt(loadPicture(scratch / "shot.png"), box.left, box.top, loadPicture(file),
                    {0, 0, 512, 1024}, false, "picture");
}

TEST(AssetViewerTest, TheBackKeyClosesTheView) {
    SKIP_WITHOUT_FIXTURES();
    ScratchDir scratch;
    const ViewRun run =
        view((kFixtures / "font/scorefont.fnt").string(), "", scratch, "wait 1\nback\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // dumpOf gives null both for a dump that says null and for output with no dump line; a dump
    // that does not parse is not null and fails here.
    EXPECT_TRUE(dumpOf(run.out).is_null()) << run.out;
}

TEST(AssetViewerTest, FilesItCannotShowGiveOneLineAndStatus2) {
    ScratchDir scratch;
    // view() keeps script.txt, stderr.txt and data in this same folder, so the cases below must
    // not use those names.
    const fs::path& dir = scratch.path();
    // Returns the full path so that a case can write its file in place. The table is filled before
    // the loop starts, so every file exists by the first run.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    fs::create_directories(dir / "folder");
    // A readable picture in lower case, for the sheet below that asks for Cyborg.png.
    write("cyborg.png", readText(fs::path(SKYLARKEN_TEST_DIR) / "format3/turned.png"));
    // One 4 x 4 block of ETC1 takes 8 bytes, so the picture data has the right length and the
    // format is the reason for the refusal.
    write("etc.pvr.ccz", engine::test::ccz(engine::test::pvr3("", "", 4, 4, std::string(8, '\0'), 0, 6)));
    // A sheet that is well formed but has no frames, so the page it names is the only thing that
    // can go wrong.
    auto sheetNaming = [](const std::string& page) {
        return "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>3"
               "</integer><key>textureFileName</key><string>" +
               page + "</string></dict></dict></plist>";
    };
    const struct {
        std::string file;
        // A part of the message that must appear after the file's name. Byte strings that contain
        // zeros are built with a length, as a bare literal would end at the first one; the 29 of
        // cut.png is 8 bytes of signature, 4 of length, 4 of type and 13 of header.
        std::string reason;
    } cases[] = {
        {(dir / "absent.plist").string(), "no such file"},
        {(dir / "folder").string(), "it is a directory"},
        {write("empty.fnt", ""), "the file is empty"},
        {write("notes.txt", "hello there\n"), "not a sprite sheet, bitmap font"},
        {write("binary.fnt", std::string("BMF\x03\x01\x00\x00", 7)), "binary bitmap font"},
        {write("broken.fnt", "info face=\"x\" size=3\n"), "not a usable bitmap font"},
        {write("pageless.fnt",
               "info face=x\ncommon lineHeight=10 base=8 pages=1\npage id=0 file=\"gone.png\"\n"
               "char id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0\n"),
         "cannot load its page " + (dir / "gone.png").string() + ": no such file"},
        {write("broken.plist", "<plist><dict><key>frames</key>"), "an empty or malformed property list"},
        {write("table.plist", "<plist><dict><key>speed</key><integer>3</integer></dict></plist>"),
         "neither a sprite sheet nor a particle effect"},
        {write("pageless.plist", "<plist><dict><key>frames</key><dict/><key>metadata</key><dict>"
                                 "<key>format</key><integer>2</integer><key>textureFileName</key>"
                                 "<string>gone.png</string></dict></dict></plist>"),
         "cannot load its page " + (dir / "gone.png").string() + ": no such file"},
        // Lookups stay exact, as on a phone, but the reason names the file that differs only by case.
        {write("cased.plist", sheetNaming("Cyborg.png")), "cannot load its page " +
                                                              (dir / "Cyborg.png").string() +
                                                              ": no such file; did you mean cyborg.png?"},
        {write("etc.plist", sheetNaming("etc.pvr.ccz")),
         "cannot load its page " + (dir / "etc.pvr.ccz").string() + ": its pixel format ETC1 is compressed"},
        {write("pvrtc.pvr", engine::test::pvr2(0x18, 8, 8, std::string(32, '\0'))), "PVRTC 2bpp RGBA"},
        {write("none.plist", "<plist><dict><key>maxParticles</key><integer>0</integer></dict></plist>"),
         "not a usable particle effect"},
        {write("dark.plist", "<plist><dict><key>maxParticles</key><integer>5</integer>"
                             "<key>textureFileName</key><string>gone.png</string></dict></plist>"),
         "particle picture cannot be loaded"},
        {write("cut.ExportJson", "{\"armature_data\": ["), "malformed JSON"},
        {write("other.json", "{\"speed\": 3}"), "not a skeletal animation"},
        {write("sheetless.ExportJson", R"({"armature_data":[{"name":"a","bone_data":[]}],"animation_data":[],
                                           "texture_data":[],"config_file_path":["gone.plist"]})"),
         "gone.plist cannot be loaded"},
        {write("bad.png", std::string("\x89PNG\r\n\x1A\n", 8) + "not really"), "can decode"},
        // A sound header, then no picture: refused once its decode fails, not only by its header.
        {write("cut.png",
               std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0", 29) +
                   "garbage"),
         "can decode"},
    };
    for (const auto& c : cases) {
        const ViewRun run = view(c.file, "--screenshot " + (dir / "never.png").string(), scratch);
        // EXPECT throughout the loop, so one wrong refusal does not hide the cases after it.
        EXPECT_EQ(run.status, 2) << c.file << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find("skylarken: cannot view " + c.file + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.file << ": " << run.err;
        EXPECT_TRUE(oneLineOfOurs(run.err)) << run.err;
        // A refused file must leave no screenshot behind. All cases share this name, so a file
        // written by one would fail the later ones as well.
        EXPECT_FALSE(fs::exists(dir / "never.png")) << c.file;
    }
}

} // namespace
} // namespace viewer::test
