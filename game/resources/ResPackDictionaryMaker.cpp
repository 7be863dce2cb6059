/*
 * Cuts an in-memory property list at its first zero byte and parses it, passing on only a
 * dictionary root.
 */
#include "game/resources/ResPackDictionaryMaker.h"

#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"

#include <string_view>

namespace game {

engine::RefPtr<engine::Value> ResPackDictionaryMaker::dictionaryWithContentsOfBuffer(std::string buffer) {
    if (buffer.empty()) return nullptr;
    std::string_view document(buffer);
    // Without a zero byte, find returns npos and substr keeps the whole text.
    document = document.substr(0, document.find('\0'));
    engine::RefPtr<engine::Value> root = engine::PlistReader::parse(document, "RES_INFO");
    if (root && !root->isDictionary()) {
        ENGINE_LOG("res : the index is not a dictionary");
        return nullptr;
    }
    return root;
}

} // namespace game
