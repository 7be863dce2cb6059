#pragma once

#include "engine/scene/ArmatureData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The skeletal-animation files the game has registered, and the armatures they define, by name. A file
// is read once per path (through FileUtils); its sprite sheets ("config_file_path", beside it) are loaded
// into the SpriteFrameCache. Removing a file forgets its armatures and unloads its sheets; armatures
// already made keep the data and frames they use. When two files define the same name, the one added
// last wins. Main thread only.
class ArmatureDataManager {
public:
    static ArmatureDataManager& getInstance();

    // false (with a log line naming it) when the file is missing or malformed; nothing is registered then.
    bool addArmatureFileInfo(const std::string& configFilePath);
    // The same, with the sheet named by the caller (its page picture beside it).
    bool addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    void removeArmatureFileInfo(const std::string& configFilePath);
    bool isFileAdded(const std::string& configFilePath) const { return files_.count(configFilePath) != 0; }

    // The file data holding the armature called name (nullptr when none does), which an armature keeps.
    std::shared_ptr<const ArmatureFileData> getFileDataForArmature(const std::string& name) const;

private:
    ArmatureDataManager() = default;
    struct FileEntry {
        std::shared_ptr<const ArmatureFileData> data;
        std::vector<std::string> sheets;
        unsigned order = 0; // later additions win name clashes
    };
    bool add(const std::string& configFilePath, std::vector<std::string> extraSheets);

    std::map<std::string, FileEntry> files_;
    unsigned nextOrder_ = 0;
};

} // namespace engine
