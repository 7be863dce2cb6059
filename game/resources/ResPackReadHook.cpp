/*
 * Forwards the engine's file reads to the resource pack manager, asking for the shared instance on
 * each call so that none is held across a purge, and descrambles loose files in place.
 */
#include "game/resources/ResPackReadHook.h"

#include "game/resources/ResPackKey.h"
#include "game/resources/ResPackMgr.h"

#include <memory>

namespace game {

void ResPackReadHook::install() {
    engine::FileUtils::getInstance().setReadHook(std::make_shared<ResPackReadHook>());
}

std::optional<std::string> ResPackReadHook::read(std::string_view name) {
    return ResPackMgr::sharedMgr()->getFileDataByFileName(name);
}

std::optional<std::string> ResPackReadHook::readHead(std::string_view name, std::size_t length) {
    return ResPackMgr::sharedMgr()->getFileHeadByFileName(name, length);
}

bool ResPackReadHook::contains(std::string_view name) {
    return ResPackMgr::sharedMgr()->hasEntry(name);
}

void ResPackReadHook::afterDiskRead(std::string_view name, std::string& bytes) {
    if (!name.ends_with("qvz")) return;
    // XOR with one fixed byte keeps the length, and applying it twice restores the input.
    for (char& byte : bytes)
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ kResPackScrambleKey);
}

} // namespace game
