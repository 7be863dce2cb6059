#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"

#include <map>
#include <set>
#include <string>

namespace engine {

class Value;

// Sprite frames by name, loaded from sprite-sheet property lists (formats 0 to 3; format 3 aliases name
// the same frame). A frame name is unique across sheets: a later sheet replaces an earlier sheet's frame
// of the same name. Main thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads every frame of the sheet; the page is the metadata's textureFileName, beside the plist.
    // A sheet already loaded is not read again. false (and a log line) when the plist or page is unusable;
    // then refusal, when given, says why ("cannot load its page PATH: reason").
    bool addSpriteFramesWithFile(const std::string& plist, std::string* refusal = nullptr);
    // The same with the page named by the caller (a path as TextureCache takes it).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile,
                                 std::string* refusal = nullptr);
    // Adds the frames of a parsed sheet dictionary drawn from texture, recorded under sheet (for
    // removeSpriteFramesFromFile). Returns how many frames were added; bad entries are logged and skipped.
    int addSpriteFramesWithDictionary(const Value& sheet, Texture* texture, const std::string& sheetName);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // nullptr (and a log line) when no frame has the name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool isSheetLoaded(const std::string& plist) const { return sheets_.count(plist) != 0; }

    // Removes every frame the sheet added (frames that a later sheet replaced stay).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    bool addSheetWithPage(const std::string& plist, const Value& sheet, const std::string& page,
                          std::string* refusal);

    struct Entry {
        RefPtr<SpriteFrame> frame;
        std::string sheet;
    };
    std::map<std::string, Entry> frames_;
    std::set<std::string> sheets_;
};

} // namespace engine
