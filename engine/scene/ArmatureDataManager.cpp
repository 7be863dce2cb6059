/*
 * Loads armature files, keeps their parsed data by path and finds it again by armature name. Both
 * public add methods lead to add(), which parses the file and loads the sheets it names. The entry
 * remembers the sheets it brought in, and removal takes those out of the sprite frame cache.
 */
#include "engine/scene/ArmatureDataManager.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/ArmatureDataReader.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {

// The slash is kept so a sheet name can be appended: "ui/hero.json" gives "ui/", and a bare file
// name gives an empty string.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

ArmatureDataManager& ArmatureDataManager::getInstance() {
    static ArmatureDataManager manager;
    return manager;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    return add(configFilePath, {});
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath) {
    // Checked before the sheet is loaded, so a repeated call does no loading.
    if (isFileAdded(configFilePath)) return true;
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(plistPath, imagePath);
    return add(configFilePath, {plistPath});
}

bool ArmatureDataManager::add(const std::string& configFilePath, std::vector<std::string> extraSheets) {
    if (isFileAdded(configFilePath)) return true;
    const std::optional<std::string> text = FileUtils::getInstance().getFileData(configFilePath);
    if (!text) {
        ENGINE_LOG("Armature file %s is missing", configFilePath.c_str());
        return false;
    }
    std::optional<ArmatureFileData> data = ArmatureDataReader::parse(*text, configFilePath);
    if (!data) return false;

    FileEntry entry;
    entry.sheets = std::move(extraSheets);
    const std::string folder = folderOf(configFilePath);
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    for (const std::string& sheet : data->configFilePaths) {
        const std::string path = folder + sheet;
        // A sheet some other user loaded earlier is skipped here and not recorded, so removing
        // this file does not unload it.
        if (frames.isSheetLoaded(path)) continue;
        if (frames.addSpriteFramesWithFile(path)) entry.sheets.push_back(path);
    }
    // Armatures share this data, so it survives the file's removal while one still uses it.
    entry.data = std::make_shared<const ArmatureFileData>(std::move(*data));
    entry.order = nextOrder_++;
    files_[configFilePath] = std::move(entry);
    return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    const auto it = files_.find(configFilePath);
    if (it == files_.end()) return;
    for (const std::string& sheet : it->second.sheets)
        SpriteFrameCache::getInstance().removeSpriteFramesFromFile(sheet);
    files_.erase(it);
}

std::shared_ptr<const ArmatureFileData>
ArmatureDataManager::getFileDataForArmature(const std::string& name) const {
    const FileEntry* best = nullptr;
    for (const auto& [path, entry] : files_) {
        for (const ArmatureData& armature : entry.data->armatures) {
            // The highest order wins, so of two files with the same armature name the one added
            // later is used.
            if (armature.name == name && (!best || entry.order > best->order)) best = &entry;
        }
    }
    return best ? best->data : nullptr;
}

} // namespace engine
