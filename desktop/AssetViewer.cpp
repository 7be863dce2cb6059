/*
 * Takes one file's bytes and turns them into a node tree under a layer. The create step resolves
 * the path and reads the file, then load picks a kind from the leading bytes and hands over to one
 * show method. Each of those answers an empty string for success or a reason in words, which
 * create wraps into the caller's error. Layout happens once, at design size, and the result is
 * scaled down into kArea. After that only update acts: it either counts down to a hold or restarts
 * what has run out, using the references the show methods stored.
 */
#include "desktop/AssetViewer.h"

#include "engine/base/Utf8.h"
#include "engine/data/CczArchive.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/render/PvrDecoder.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/ArmatureDataReader.h"
#include "engine/scene/BMFontConfiguration.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

namespace desktop {

namespace {

using engine::Point;
using engine::Rect;
using engine::Size;

constexpr engine::Color4B kBackground{30, 30, 38, 255};
constexpr engine::Color4B kCell{58, 58, 72, 255};
constexpr engine::Color3B kCaptionColour{220, 220, 230};
constexpr engine::Color3B kNameColour{170, 170, 185};
constexpr float kMargin = 24.0f;
constexpr float kCaptionSize = 28.0f;
constexpr float kCaptionBand = 70.0f; // the caption's strip at the top, kept clear of content
constexpr float kNameSize = 20.0f;
constexpr float kGap = 16.0f;
constexpr float kNameGap = 4.0f;
// A factor close to 1 keeps the result near the largest scale that fits, at the cost of more
// layout rounds.
constexpr float kShrinkStep = 0.9f;
// An endless effect whose particles all die sooner than this is a burst: shown again from empty this often.
constexpr float kBurstRestart = 1.0f;
// Bounds the layout rounds of shrinkToFit. 0.9 to the 60th power is about 0.0018, and what still
// sticks out then is covered by the last fitScale there.
constexpr int kMaxShrinks = 60;
// The end of the Unicode range, where the walk in showFont gives up if the glyph count was not
// reached before.
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr const char* kDigits = "0123456789";
constexpr const char* kPangram = "The quick brown fox jumps over the lazy dog";

// Where content may go: below the caption, inside the margins.
constexpr Rect kArea{kMargin, kMargin, AssetViewer::kDesignWidth - 2 * kMargin,
                     AssetViewer::kDesignHeight - kCaptionBand - kMargin};

// Drops a UTF-8 byte order mark and leading white space, so that the first character left tells
// the text formats apart. The mark is looked for only at the very start. The result points into
// the argument, whose bytes must stay alive as long as it is used.
std::string_view trimmedStart(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    return text;
}

// The blank after the word is required: "info face=..." matches, while "information" or a bare
// "info" does not.
bool startsWithWord(std::string_view text, std::string_view word) {
    return text.substr(0, word.size()) == word && text.size() > word.size() &&
           (text[word.size()] == ' ' || text[word.size()] == '\t');
}

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The largest scale not above 1 at which size fits the area.
float fitScale(const Size& size) {
    // Starting at 1 rules out enlarging, and a side of zero is skipped so that nothing is divided
    // by it. The area is 1032 by 1826, so a size of 2064 by 1000 gives 0.5 from its width, and its
    // height changes nothing.
    float scale = 1.0f;
    if (size.width > 0.0f) scale = std::min(scale, kArea.size.width / size.width);
    if (size.height > 0.0f) scale = std::min(scale, kArea.size.height / size.height);
    return scale;
}

// Shrinks a layout that wraps at the area's width over the scale until it fits: relayout(wrapWidth)
// answers the laid-out size. Returns the scale, the layout left at it.
template <typename Relayout> float shrinkToFit(Relayout relayout) {
    float scale = 1.0f;
    Size size = relayout(kArea.size.width);
    // size is in unscaled points, so size * scale is what would be seen on screen. A smaller scale
    // leaves room for longer rows: at 0.9 the layout wraps at 1032 / 0.9, about 1147 points, which
    // makes it lower as well as smaller.
    for (int i = 0; i < kMaxShrinks && fitScale(size * scale) < 1.0f; ++i) {
        scale *= kShrinkStep;
        size = relayout(kArea.size.width / scale);
    }
    // Wrapping cannot narrow a single item wider than the row, and the loop may run out of rounds.
    // The rest is then made up by plain scaling, without another layout.
    return std::min(scale, scale * fitScale(size * scale));
}

// A node holding laid-out content, its lower-left corner at the origin of its own space.
engine::Node* contentNode(const Size& size) {
    // The anchor at the lower-left corner is what placeTopLeft and placeCentred count on: position
    // and scale both start from that corner.
    engine::Node* node = engine::Node::create();
    node->setAnchorPoint({0.0f, 0.0f});
    node->setContentSize(size);
    return node;
}

// The position is that of the lower-left corner, so the scaled height is taken off the area's top
// edge. Content 1000 high at scale 0.5 goes to y = 1850 - 500 = 1350.
void placeTopLeft(engine::Node* content, float scale) {
    content->setScale(scale);
    content->setPosition(kArea.getMinX(),
                         std::round(kArea.getMaxY() - content->getContentSize().height * scale));
}

// Rounded to whole points, since half of an odd size would otherwise put the picture between
// pixels and blur it.
void placeCentred(engine::Node* content, float scale) {
    content->setScale(scale);
    const Size& size = content->getContentSize();
    content->setPosition(std::round(kArea.getMidX() - size.width * scale / 2),
                         std::round(kArea.getMidY() - size.height * scale / 2));
}

engine::LabelTTF* nameLabel(const std::string& text) {
    engine::LabelTTF* label = engine::LabelTTF::create(text, "", kNameSize);
    label->setColor(kNameColour);
    return label;
}

// Cuts at the last dot only, so "arm.left.png" gives "arm.left"; a name without a dot comes back
// unchanged.
std::string withoutExtension(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// What the armature covers at its current pose, in its own space: each shown display's untrimmed
// picture placed as the armature places it.
Rect armatureBounds(const engine::Armature& armature, const engine::ArmatureFileData& file) {
    Rect bounds;
    for (const engine::Bone& bone : armature.getBones()) {
        const engine::SpriteFrame* frame = bone.getCurrentDisplayFrame();
        const engine::DisplayData* display = bone.getCurrentDisplay();
        // A bone that shows nothing at this pose adds nothing. If that holds for all of them the
        // result stays the default Rect, which is why showArmatures asks isEmpty before it
        // divides.
        if (!frame || !display) continue;
        // The middle serves as pivot when the file has no texture entry of the display's name. The
        // display's name is compared without its extension, the texture's as it stands.
        Point pivot(0.5f, 0.5f);
        for (const engine::TextureData& texture : file.textures) {
            if (texture.name == withoutExtension(display->name)) pivot = {texture.pivotX, texture.pivotY};
        }
        const Size& size = frame->getOriginalSize();
        // Puts the pivot at the origin: a 100 by 60 picture with its pivot in the middle becomes
        // the rectangle from (-50, -30) to (50, 30).
        const Rect picture(-pivot.x * size.width, -pivot.y * size.height, size.width, size.height);
        // The order matters: the display's own skin offset applies first, within the bone, and
        // then the bone's transform carries it into the armature's space.
        bounds =
            bounds.unionWithRect(display->skin.toTransform().concat(bone.getWorldTransform()).apply(picture));
    }
    return bounds;
}

} // namespace

// On success error is left untouched. The file system calls take an error code, so a bad path ends
// in a reason and not in an exception, and the checks run from the most specific reason to the
// general one. The first value of reason is seen only when init fails.
AssetViewer* AssetViewer::create(const std::string& file, std::optional<long> holdFrame, std::string& error) {
    auto* viewer = new AssetViewer();
    viewer->holdFrame_ = holdFrame;
    std::string reason = "cannot be shown";
    bool ok = viewer->init();
    if (ok) {
        std::error_code failure;
        const std::filesystem::path absolute = std::filesystem::absolute(file, failure);
        viewer->path_ = absolute.lexically_normal().string();
        if (file.empty()) {
            reason = "no file named";
        } else if (std::filesystem::is_directory(absolute, failure)) {
            reason = "it is a directory";
        } else if (!std::filesystem::exists(absolute, failure)) {
            reason = "no such file";
        } else if (const std::optional<std::string> bytes =
                       engine::FileUtils::getInstance().getFileData(viewer->path_)) {
            reason = viewer->load(*bytes);
        } else {
            reason = "it cannot be read";
        }
        // An empty reason is load's sign of success.
        ok = reason.empty();
    }
    if (!ok) error = "cannot view " + file + ": " + reason;
    return finishCreate(viewer, ok);
}

// Only what was recorded is unloaded. The show methods record a path as soon as the cache or
// manager has accepted it, so a view that fails later still gives it back, and one refused
// outright removes nothing.
AssetViewer::~AssetViewer() {
    armatures_.clear();
    if (!loadedArmature_.empty())
        engine::ArmatureDataManager::getInstance().removeArmatureFileInfo(loadedArmature_);
    if (!loadedSheet_.empty())
        engine::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(loadedSheet_);
}

std::string AssetViewer::load(const std::string& bytes) {
    setKeypadEnabled(true);
    // Added before any content so that it lies behind it.
    addChild(engine::LayerColor::create(kBackground));
    const std::string_view text = trimmedStart(bytes);
    // Must stay ahead of the text.front() tests below, which need at least one character. A file
    // of nothing but white space ends here too.
    if (text.empty()) return "the file is empty";
    // Binary signatures are compared with the raw bytes, not with the trimmed text, and before the
    // text tests, so that picture data is not taken for text.
    if (bytes.starts_with("\x89PNG\r\n\x1A\n") || bytes.starts_with("\xFF\xD8\xFF") ||
        engine::CczArchive::isCcz(bytes) || engine::PvrDecoder::isPvr(bytes))
        return showPicture();
    if (text.front() == '<') {
        const engine::RefPtr<engine::Value> root =
            engine::FileUtils::getInstance().createDictionaryWithContentsOfFile(path_);
        // An empty dictionary stands for both a list without entries and one that did not parse,
        // hence the double wording.
        if (root->size() == 0) return "an empty or malformed property list";
        if (root->get("frames") != nullptr) return showSheet();
        if (root->get("maxParticles") != nullptr) return showParticles();
        return "a property list that is neither a sprite sheet nor a particle effect";
    }
    if (text.front() == '{') {
        // With exceptions turned off a syntax error yields a discarded value. That is not an
        // object, so it falls through to the choice of message below.
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        if (json.is_object() && json.contains("armature_data")) return showArmatures(bytes);
        return json.is_discarded() ? "malformed JSON"
                                   : "JSON without armature_data, not a skeletal animation";
    }
    if (startsWithWord(text, "info") || startsWithWord(text, "common")) return showFont();
    if (bytes.starts_with("BMF")) return "a binary bitmap font; only the text format is read";
    return "not a sprite sheet, bitmap font, particle effect, skeletal animation or picture";
}

void AssetViewer::addCaption(const std::string& text) {
    engine::LabelTTF* caption = engine::LabelTTF::create(fileName(path_) + ": " + text, "", kCaptionSize);
    caption->setColor(kCaptionColour);
    caption->setAnchorPoint({0.0f, 1.0f});
    // The label hangs from its top-left corner, (70 - 28) / 2 = 21 points under the top edge,
    // which centres text of the nominal size in the caption band.
    caption->setPosition(kMargin, kDesignHeight - (kCaptionBand - kCaptionSize) / 2);
    addChild(caption, 1);
}

std::string AssetViewer::showSheet() {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    std::string refusal;
    if (!cache.addSpriteFramesWithFile(path_, &refusal)) return refusal;
    // Recorded before the remaining checks, so that the destructor unloads the sheet even if no
    // frame turns out usable.
    loadedSheet_ = path_;
    // The list is read again for the names of this sheet's own frames, as the cache is shared and
    // is asked by name.
    const engine::RefPtr<engine::Value> root =
        engine::FileUtils::getInstance().createDictionaryWithContentsOfFile(path_);

    struct Cell {
        engine::SpriteFrame* frame;
        engine::LabelTTF* name;
        Size size;  // untrimmed
        Size outer; // with the name
        Point topLeft;
    };
    std::vector<Cell> cells;
    for (const auto& [name, entry] : root->get("frames")->entries()) {
        if (!entry || !entry->isDictionary()) continue;
        if (engine::SpriteFrame* frame = cache.getSpriteFrameByName(name)) {
            engine::LabelTTF* label = nameLabel(name);
            const Size size = frame->getOriginalSize();
            const Size& labelSize = label->getContentSize();
            cells.push_back(
                {frame,
                 label,
                 size,
                 {std::max(size.width, labelSize.width), size.height + kNameGap + labelSize.height},
                 {}});
        }
    }
    if (cells.empty()) return "the sheet has no usable frame";

    // Rows from the top left; y grows downwards here and is turned round when the nodes are placed.
    const float scale = shrinkToFit([&cells](float wrapWidth) {
        // A cell that would pass the wrap width opens a new row. With cells 400 wide and a limit
        // of 1032, two stand at 0 and 416; a third would end at 1232 and so wraps to 0. The test x
        // > 0 lets a cell wider than the limit stand alone in its row without leaving an empty row
        // before it.
        float x = 0.0f, y = 0.0f, rowHeight = 0.0f, width = 0.0f;
        for (Cell& cell : cells) {
            if (x > 0.0f && x + cell.outer.width > wrapWidth) {
                x = 0.0f;
                y += rowHeight + kGap;
                rowHeight = 0.0f;
            }
            cell.topLeft = {x, y};
            x += cell.outer.width + kGap;
            // x already includes the gap after the cell, which does not count towards the row's
            // width.
            width = std::max(width, x - kGap);
            rowHeight = std::max(rowHeight, cell.outer.height);
        }
        return Size{width, y + rowHeight};
    });
    // shrinkToFit returns only the scale, so the extent is taken again from the positions its last
    // layout left in the cells.
    float height = 0.0f, width = 0.0f;
    for (const Cell& cell : cells) {
        height = std::max(height, cell.topLeft.y + cell.outer.height);
        width = std::max(width, cell.topLeft.x + cell.outer.width);
    }
    // A whole height is the base from which all rows are measured once y is turned round.
    height = std::ceil(height);
    engine::Node* grid = contentNode({std::ceil(width), height});
    for (const Cell& cell : cells) {
        // Whole pixels, so that the art shows crisp.
        const float left = std::round(cell.topLeft.x + (cell.outer.width - cell.size.width) / 2);
        // In a grid 200 high, a 64 high frame in the first row gets its bottom at 200 - 0 - 64 =
        // 136. The name goes into the space under it that outer set aside.
        const float bottom = std::round(height - cell.topLeft.y - cell.size.height);
        engine::LayerColor* back = engine::LayerColor::create(kCell, cell.size.width, cell.size.height);
        back->setPosition(left, bottom);
        grid->addChild(back);
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(cell.frame);
        sprite->setAnchorPoint({0.0f, 0.0f});
        sprite->setPosition(left, bottom);
        grid->addChild(sprite);
        cell.name->setPosition(left + cell.size.width / 2,
                               bottom - kNameGap - cell.name->getContentSize().height / 2);
        grid->addChild(cell.name);
    }
    placeTopLeft(grid, scale);
    addChild(grid);
    addCaption("sprite sheet, " + plural(cells.size(), "frame", "frames"));
    return {};
}

std::string AssetViewer::showFont() {
    const std::shared_ptr<const engine::BMFontConfiguration> font = engine::BMFontConfiguration::load(path_);
    if (!font) return "not a usable bitmap font";
    // The pages are loaded ahead of the labels, so that a missing one becomes a reason for the
    // caller and not a view without glyphs.
    for (const std::string& page : font->getPagePaths()) {
        std::string reason;
        if (!page.empty() && engine::TextureCache::getInstance().addImage(page, reason) == nullptr)
            return "cannot load its page " + page + ": " + reason;
    }
    // The configuration answers lookups only: walk the code points until every glyph was met.
    std::u32string glyphs;
    // Counts every glyph, also a space or control character that is not listed, because it is
    // compared with the font's total to end the walk early. A font of space, A and B stops after B
    // with met at 3 and "AB" to show.
    std::size_t met = 0;
    for (char32_t c = 0; c <= kLastCodePoint && met < font->getGlyphCount(); ++c) {
        if (!font->getGlyph(c)) continue;
        ++met;
        if (c > U' ') glyphs.push_back(c);
    }
    // A space passes without a glyph, as there is nothing to draw for it.
    auto hasAll = [&font](std::string_view letters) {
        return std::all_of(letters.begin(), letters.end(),
                           [&font](char c) { return c == ' ' || font->getGlyph(static_cast<char32_t>(c)); });
    };
    std::string sample = kDigits;
    std::string pangram = kPangram;
    // A font with capitals only gets the sentence in capitals. If letters are still missing after
    // that, the sentence is left out and the digits stand alone.
    if (!hasAll(pangram)) {
        std::transform(pangram.begin(), pangram.end(), pangram.begin(),
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    }
    if (hasAll(pangram)) sample += "\n" + pangram;

    engine::LabelBMFont* charset = engine::LabelBMFont::create(engine::Utf8::encode(glyphs), path_);
    // The character list holds no space, so without this it would offer no place to break a line.
    charset->setLineBreakWithoutSpace(true);
    charset->setAnchorPoint({0.0f, 1.0f});
    engine::LabelBMFont* line = engine::LabelBMFont::create(sample, path_);
    line->setAnchorPoint({0.0f, 1.0f});
    const auto lineHeight = static_cast<float>(font->getLineHeight());
    // Both labels wrap at the same width and keep the last one tried; the sizes read below depend
    // on that.
    const float scale = shrinkToFit([&](float wrapWidth) {
        charset->setWidth(wrapWidth);
        line->setWidth(wrapWidth);
        const Size a = charset->getContentSize();
        const Size b = line->getContentSize();
        return Size{std::max(a.width, b.width), a.height + lineHeight + b.height};
    });
    const float height = charset->getContentSize().height + lineHeight + line->getContentSize().height;
    engine::Node* block =
        contentNode({std::max(charset->getContentSize().width, line->getContentSize().width), height});
    // Both labels hang from their top edge. With a list 300 high, a line height of 40 and a sample
    // 80 high, the block is 420: the list covers 120 to 420, the sample 0 to 80.
    charset->setPosition(0.0f, height);
    block->addChild(charset);
    line->setPosition(0.0f, line->getContentSize().height);
    block->addChild(line);
    placeTopLeft(block, scale);
    addChild(block);
    addCaption("bitmap font, " + plural(font->getGlyphCount(), "glyph", "glyphs") + ", line height " +
               std::to_string(font->getLineHeight()) + ", base " + std::to_string(font->getBase()));
    return {};
}

std::string AssetViewer::showParticles() {
    engine::ParticleSystem* system = engine::ParticleSystem::create(path_);
    if (!system || !system->getEmitter()) return "not a usable particle effect";
    if (!system->getTexture()) return "its particle picture cannot be loaded";
    system->setPosition(kDesignWidth / 2, kDesignHeight / 2);
    addChild(system);
    // Kept so that update can hold the effect or start it again.
    particles_ = system;
    const engine::ParticleConfig& config = system->getEmitter()->getConfig();
    std::string duration = "endless";
    // Uses the longest life a particle can have: 0.5 with a variance of 0.2 gives 0.7 and is a
    // burst, 0.9 with 0.2 gives 1.1 and is not.
    burst_ = config.duration == engine::ParticleConfig::kEndless &&
             config.life + config.lifeVariance < kBurstRestart;
    if (burst_) {
        duration = "a burst, shown again every second";
    } else if (config.duration != engine::ParticleConfig::kEndless) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g s", static_cast<double>(config.duration));
        duration = seconds;
    }
    addCaption("particle effect, " +
               plural(static_cast<std::size_t>(config.maxParticles), "particle", "particles") + ", " +
               duration + (config.isAdditive() ? ", additive" : ""));
    return {};
}

std::string AssetViewer::showArmatures(const std::string& bytes) {
    // Parsed here for the names, pivots and sheet list, which the layout needs. The manager gets
    // the file separately, since Armature::create is given nothing but a name.
    const std::optional<engine::ArmatureFileData> data = engine::ArmatureDataReader::parse(bytes, path_);
    engine::ArmatureDataManager& manager = engine::ArmatureDataManager::getInstance();
    if (!data || !manager.addArmatureFileInfo(path_)) return "not a usable skeletal animation";
    // From here on the destructor removes the file's data, also when one of the checks below
    // refuses it.
    loadedArmature_ = path_;
    if (data->armatures.empty()) return "the file holds no armature";
    const std::string folder = std::filesystem::path(path_).parent_path().string() + "/";
    // No sheet is loaded here; this only asks whether each one the file names has arrived in the
    // cache.
    for (const std::string& sheet : data->configFilePaths) {
        if (!engine::SpriteFrameCache::getInstance().isSheetLoaded(folder + sheet))
            return "its sprite sheet " + folder + sheet + " cannot be loaded";
    }

    const std::size_t count = data->armatures.size();
    // As near to a square as the count allows, with rows rounded up: 5 armatures give 3 columns
    // and 2 rows, in cells of 344 by 913. The count is at least 1 here, so columns cannot be zero.
    const auto columns = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    const std::size_t rows = (count + columns - 1) / columns;
    const Size cell{kArea.size.width / static_cast<float>(columns),
                    kArea.size.height / static_cast<float>(rows)};
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = data->armatures[i].name;
        engine::Armature* armature = engine::Armature::create(name);
        engine::ArmatureAnimation* animation = armature->getAnimation();
        std::string movement = "no movement";
        if (animation->getMovementCount() > 0) {
            animation->playWithIndex(0);
            // Poses the bones at once, since armatureBounds reads their transforms before the
            // first frame has run. Scale and place come from this one pose and are not worked out
            // again later.
            armature->updateBones();
            movement = animation->getCurrentMovementID();
        }
        engine::LabelTTF* label = nameLabel(name + ": " + movement);
        const float labelHeight = label->getContentSize().height + kNameGap;
        const Rect bounds = armatureBounds(*armature, *data);
        // The smallest of the three limits wins, so nothing is enlarged. In a cell 344 wide, a
        // pose 656 wide gives (344 - 16) / 656 = 0.5. Empty bounds count as fitting.
        const float scale =
            std::min({1.0f, bounds.isEmpty() ? 1.0f : (cell.width - kGap) / bounds.size.width,
                      bounds.isEmpty() ? 1.0f : (cell.height - labelHeight - kGap) / bounds.size.height});
        const std::size_t row = i / columns;
        const float left = kArea.getMinX() + cell.width * static_cast<float>(i % columns);
        const float top = kArea.getMaxY() - cell.height * static_cast<float>(row);
        // The middle of the part of the cell above the strip kept for the label.
        const Point centre{left + cell.width / 2, top - (cell.height - labelHeight) / 2};
        armature->setScale(scale);
        // An armature's origin need not be the middle of what it draws, so the scaled offset of
        // that middle is taken off.
        armature->setPosition(centre.x - bounds.getMidX() * scale, centre.y - bounds.getMidY() * scale);
        addChild(armature);
        armatures_.emplace_back(armature);
        // The label follows the drawn picture and not the cell's edge; with empty bounds it sits
        // just under the centre.
        const float bottom = bounds.isEmpty() ? centre.y : centre.y - bounds.size.height * scale / 2;
        label->setPosition(centre.x, bottom - labelHeight / 2);
        addChild(label);
    }
    addCaption("skeletal animation, " + plural(count, "armature", "armatures"));
    return {};
}

std::string AssetViewer::showPicture() {
    std::string reason;
    engine::Texture* texture = engine::TextureCache::getInstance().addImage(path_, reason);
    if (texture == nullptr) return reason;
    // A PNG is known by its header at first; a picture whose pixels do not decode is refused all the same.
    if (texture->getImage().isEmpty()) return texture->getLoadFailure();
    engine::Sprite* sprite = engine::Sprite::create(path_);
    if (!sprite) return "a picture the engine cannot show";
    const Size size = sprite->getContentSize();
    // The wrapper gives placeCentred a node anchored at its corner, while the sprite inside is
    // placed by its middle.
    engine::Node* frame = contentNode(size);
    sprite->setPosition(size.width / 2, size.height / 2);
    frame->addChild(sprite);
    placeCentred(frame, fitScale(size));
    addChild(frame);
    addCaption("picture, " + std::to_string(static_cast<int>(size.width)) + " x " +
               std::to_string(static_cast<int>(size.height)));
    return {};
}

void AssetViewer::onEnter() {
    Layer::onEnter();
    // Before the effect and the armatures, so that a hold stops them before their next step.
    scheduleUpdateWithPriority(-1);
}

void AssetViewer::update(float dt) {
    if (holdFrame_) {
        // With a hold of 2, the first two calls only count and the third pauses everything before
        // its third step. A hold of 0 pauses on the first call.
        if (framesRun_ < *holdFrame_) {
            ++framesRun_;
            return;
        }
        if (particles_) particles_->pauseSchedulerAndActions();
        for (const auto& armature : armatures_)
            armature->pauseSchedulerAndActions();
        unscheduleUpdate();
        // Nothing below runs while a hold is set, so an effect or movement that ends before the
        // hold frame is not started again.
        return;
    }
    sinceRestart_ += dt;
    // An endless effect does not finish by itself, so a burst is restarted by the clock, and one
    // with a set duration once it reports its end.
    if (particles_ && (particles_->isFinished() || (burst_ && sinceRestart_ >= kBurstRestart))) {
        particles_->resetSystem();
        sinceRestart_ = 0.0f;
    }
    for (const auto& armature : armatures_) {
        if (armature->getAnimation()->isComplete()) armature->getAnimation()->playWithIndex(0);
    }
}

void AssetViewer::keyBackClicked() {
    engine::Director::getInstance()->end();
}

} // namespace desktop
