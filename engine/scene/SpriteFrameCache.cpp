/*
 * Turns sprite-sheet property lists into frames and keeps them by name, each entry holding a
 * reference to its frame and the name of the sheet it came from. Loading reads the plist, settles
 * the page's path, gets the texture from TextureCache and then builds frames in the way the
 * sheet's format number asks for. sheets_ remembers which plists were taken in, so a repeated load
 * returns early. Removing a sheet clears both records, which lets it be loaded again.
 */
#include "engine/scene/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace engine {

namespace {
// The numbers of "{x,y}" or "{{x,y},{w,h}}", in order.
std::vector<float> numbersOf(const std::string& text) {
    // Braces, commas and spaces are stepped over, so "{{2,4},{30,50}}" gives 2, 4, 30, 50 and the
    // nesting itself is not checked.
    std::vector<float> numbers;
    const char* p = text.c_str();
    while (*p != '\0') {
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            const float value = std::strtof(p, &end);
            // A sign or dot with no digits after it yields no number; stepping past it keeps the
            // loop from standing still.
            if (end == p) {
                ++p;
                continue;
            }
            numbers.push_back(value);
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}

bool parsePoint(const std::string& text, Point& out) {
    const std::vector<float> n = numbersOf(text);
    // The count must match exactly; otherwise out is left as it was and the caller treats the text
    // as bad.
    if (n.size() != 2) return false;
    out = {n[0], n[1]};
    return true;
}

bool parseSize(const std::string& text, Size& out) {
    Point p;
    if (!parsePoint(text, p)) return false;
    out = {p.x, p.y};
    return true;
}

bool parseRect(const std::string& text, Rect& out) {
    const std::vector<float> n = numbersOf(text);
    if (n.size() != 4) return false;
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

float number(const Value& dict, std::string_view key) {
    const Value* v = dict.get(key);
    // A missing key counts as 0, which lets the optional keys of format 0 be left out.
    return v != nullptr ? v->floatValue() : 0.0f;
}

bool flag(const Value& dict, std::string_view key) {
    const Value* v = dict.get(key);
    return v != nullptr && v->intValue() != 0;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // The slash is kept so that a file name can be appended directly: "ui/menu.plist" gives "ui/",
    // and a bare name gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The sheet's dictionary; null (with refusal set and logged) when it is not a sprite sheet.
RefPtr<Value> readSheet(const std::string& plist, std::string* refusal) {
    RefPtr<Value> root = FileUtils::getInstance().createDictionaryWithContentsOfFile(plist);
    if (root->get("frames") == nullptr) {
        ENGINE_LOG("SpriteFrameCache: \"%s\" is not a sprite sheet", plist.c_str());
        if (refusal != nullptr) *refusal = "not a sprite sheet";
        return nullptr;
    }
    return root;
}
} // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, std::string* refusal) {
    if (isSheetLoaded(plist)) return true;
    RefPtr<Value> root = readSheet(plist, refusal);
    if (!root) return false;
    std::string page;
    if (const Value* metadata = root->get("metadata")) page = metadata->textForKey("textureFileName");
    if (page.empty()) {
        // Sheets without metadata name their page after themselves.
        page = plist.substr(0, plist.find_last_of('.')) + ".png";
    } else {
        // The metadata's name is relative to the plist, so the plist's folder goes in front.
        page = folderOf(plist) + page;
    }
    return addSheetWithPage(plist, *root, page, refusal);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile,
                                               std::string* refusal) {
    // The check goes by plist alone: a sheet that is already loaded keeps its page even when
    // another textureFile is named here.
    if (isSheetLoaded(plist)) return true;
    RefPtr<Value> root = readSheet(plist, refusal);
    if (!root) return false;
    return addSheetWithPage(plist, *root, textureFile, refusal);
}

bool SpriteFrameCache::addSheetWithPage(const std::string& plist, const Value& sheet, const std::string& page,
                                        std::string* refusal) {
    // addImage fills this in when it fails, and it becomes the tail of the message for the log and
    // the caller.
    std::string reason;
    Texture* texture = TextureCache::getInstance().addImage(page, reason);
    if (texture == nullptr) {
        const std::string message = "cannot load its page " + page + ": " + reason;
        ENGINE_LOG("SpriteFrameCache: \"%s\" %s", plist.c_str(), message.c_str());
        if (refusal != nullptr) *refusal = message;
        return false;
    }
    addSpriteFramesWithDictionary(sheet, texture, plist);
    return true;
}

int SpriteFrameCache::addSpriteFramesWithDictionary(const Value& sheet, Texture* texture,
                                                    const std::string& sheetName) {
    const Value* frames = sheet.get("frames");
    if (texture == nullptr || frames == nullptr || !frames->isDictionary()) return 0;
    // A sheet without metadata, or without a format in it, is read as format 0.
    int format = 0;
    if (const Value* metadata = sheet.get("metadata")) {
        if (const Value* f = metadata->get("format")) format = f->intValue();
    }
    if (format < 0 || format > 3) {
        ENGINE_LOG("SpriteFrameCache: \"%s\" has unsupported format %d", sheetName.c_str(), format);
        return 0;
    }
    // Recorded only after the checks above, so a sheet with an unsupported format does not count
    // as loaded.
    sheets_.insert(sheetName);
    int added = 0;
    for (const auto& [name, entry] : frames->entries()) {
        if (!entry || !entry->isDictionary()) continue;
        Rect rect;
        Point offset;
        Size original;
        bool rotated = false;
        bool ok = true;
        if (format == 0) {
            rect = {number(*entry, "x"), number(*entry, "y"), number(*entry, "width"),
                    number(*entry, "height")};
            offset = {number(*entry, "offsetX"), number(*entry, "offsetY")};
            // The sign of the original size is dropped; a missing size gives 0 and is replaced by
            // the picture's size further down.
            original = {std::abs(number(*entry, "originalWidth")),
                        std::abs(number(*entry, "originalHeight"))};
        } else if (format == 3) {
            // All three strings must parse; the first that does not ends the chain and the entry
            // is skipped as bad.
            ok = parseRect(entry->textForKey("textureRect"), rect) &&
                 parsePoint(entry->textForKey("spriteOffset"), offset) &&
                 parseSize(entry->textForKey("spriteSourceSize"), original);
            rotated = flag(*entry, "textureRotated");
            // textureRect measures the picture as it lies in the page, turned when rotated; the frame's
            // own size is spriteSize.
            Size own;
            if (parseSize(entry->textForKey("spriteSize"), own)) {
                rect.size = own;
            } else if (rotated) {
                // Without a spriteSize the page measure is turned back: a rotated picture lying
                // 50x30 in the page is 30x50 as shown.
                rect.size = {rect.size.height, rect.size.width};
            }
        } else {
            // Formats 1 and 2 share these keys, and the size in "frame" is used as it stands, even
            // for a rotated picture.
            ok = parseRect(entry->textForKey("frame"), rect) &&
                 parsePoint(entry->textForKey("offset"), offset) &&
                 parseSize(entry->textForKey("sourceSize"), original);
            // Rotation is read in format 2 only; format 1 frames are taken as upright.
            rotated = format == 2 && flag(*entry, "rotated");
        }
        if (!ok || rect.size.width <= 0.0f || rect.size.height <= 0.0f) {
            ENGINE_LOG("SpriteFrameCache: bad frame \"%s\" in \"%s\"", name.c_str(), sheetName.c_str());
            continue;
        }
        // Without a usable original size the picture is treated as untrimmed.
        if (original.width <= 0.0f || original.height <= 0.0f) original = rect.size;
        // create returns null only for a null texture, which was ruled out at the top.
        RefPtr<SpriteFrame> frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        frame->setName(name);
        // Frame and sheet are replaced together, so a name taken over by a later sheet survives
        // the removal of the earlier one.
        frames_[name] = {frame, sheetName};
        ++added;
        if (const Value* aliases = entry->get("aliases")) {
            for (const RefPtr<Value>& alias : aliases->elements()) {
                // An alias shares the same frame object, whose getName still gives the main name,
                // and it is not counted in the result.
                if (alias && !alias->text().empty()) frames_[alias->text()] = {frame, sheetName};
            }
        }
    }
    return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame == nullptr) return;
    // A frame that already has a name keeps it, so the key here can differ from what getName
    // returns.
    if (frame->getName().empty()) frame->setName(name);
    frames_[name] = {frame, std::string()};
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        ENGINE_LOG("SpriteFrameCache: no frame \"%s\"", name.c_str());
        return nullptr;
    }
    // The pointer is borrowed from the cache; a caller that needs the frame beyond its removal
    // must hold its own reference.
    return it->second.frame.get();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // erase returns the following entry, so the iterator moves on exactly once in either case.
        it = it->second.sheet == plist ? frames_.erase(it) : std::next(it);
    }
    sheets_.erase(plist);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // The sheet still counts as loaded, so loading its plist again does not bring this frame back.
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    // Frames that a sprite still shows live on through the sprite's own reference.
    frames_.clear();
    sheets_.clear();
}

} // namespace engine
