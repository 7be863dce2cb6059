/*
 * Parses the text before a buffer's first zero byte as a property list and returns the root only
 * if it is a dictionary, otherwise null.
 */
#include "game/resources/ResPackDictionaryMaker.h"

#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"

#include <string_view>

namespace game {

engine::RefPtr<engine::Value>
ResPackDictionaryMaker::dictionaryWithContentsOfBuffer(std::string_view buffer) {
    if (buffer.empty()) return nullptr;
    // Without a zero byte, find gives npos and substr takes the whole buffer.
    const std::string_view document = buffer.substr(0, buffer.find('\0'));
    engine::RefPtr<engine::Value> root = engine::PlistReader::parse(document, "RES_INFO");
    if (root && !root->isDictionary()) {
        ENGINE_LOG("res : the index is not a dictionary");
        return nullptr;
    }
    return root;
}

} // namespace game
