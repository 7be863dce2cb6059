/*
 * Turns a stored position in the task chain into the kind, target and display text kept in the app
 * state. loadStoredTask copies the flag, count and index from the settings, then runs loadTask,
 * which reads the index from the state, so the index must be set first. For an unfinished chain,
 * loadTask hands the index to load and the resulting kind and target to describe, which picks the
 * wording and has formatCount insert the target.
 */
#include "game/app/TaskTable.h"

#include "engine/base/Log.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"

namespace game {

namespace {

constexpr const char* kChainFile = "Data/taskdata.plist";

} // namespace

TaskTable::Task TaskTable::load(int index) {
    auto chain = engine::FileUtils::getInstance().createDictionaryWithContentsOfFile(kChainFile);
    const engine::Value* entry = chain->get("task" + std::to_string(index));
    if (!entry || !entry->isDictionary()) {
        ENGINE_LOG("task%d missing from %s", index, kChainFile);
        return {};
    }
    Task task;
    if (const engine::Value* type = entry->get("task_type")) task.type = type->intValue();
    if (const engine::Value* total = entry->get("task_total")) task.total = total->intValue();
    return task;
}

std::string TaskTable::describe(int type, int total) {
    const char* file = CommFunc::getLanguageFiles().taskTextTable;
    auto texts = engine::FileUtils::getInstance().createDictionaryWithContentsOfFile(file);
    const std::string key = "type" + std::to_string(type);
    // A language with a singular form has it under "type%d_one".
    const engine::Value* text = total == 1 ? texts->get(key + "_one") : nullptr;
    // With kind 3 and target 1, "type3_one" is tried before "type3"; a missing or non-string
    // singular entry falls back here.
    if (!text || !text->isString()) text = texts->get(key);
    if (!text || !text->isString()) {
        ENGINE_LOG("type%d missing from %s", type, file);
        return {};
    }
    return formatCount(text->text(), total);
}

// A single left-to-right pass: with value 3, "%d of %d, 50%%" becomes "3 of %d, 50%".
std::string TaskTable::formatCount(std::string_view format, int value) {
    std::string out;
    out.reserve(format.size() + 8);
    bool filled = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // The bound keeps the look-ahead inside the view, so a '%' at the very end is copied as it
        // is.
        if (format[i] == '%' && i + 1 < format.size()) {
            char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 'd' && !filled) {
                out += std::to_string(value);
                filled = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

bool TaskTable::isComplete(const AppState& state) {
    return state.iTaskIndex >= kTaskCount;
}

void TaskTable::loadStoredTask(AppState& state) {
    using Keys = SettingsKeys;
    state.bTaskAllCompleted = UserDefault::getBoolCfgByKey(Keys::USER_KEY_TASK_TOTAL_COMPLETED, false);
    state.iTaskCurCount = UserDefault::getIntCfgByKey(Keys::USER_KEY_TASK_CUR_COUNT, 0);
    state.iTaskIndex = UserDefault::getIntCfgByKey(Keys::USER_KEY_TASK_INDEX, 0);
    loadTask(state);
}

void TaskTable::loadTask(AppState& state) {
    // Clearing first means a repeated call replaces the text; one entry is then added on either
    // path, an empty one if describe finds nothing.
    state.arrTaskText.clear();
    if (isComplete(state)) {
        state.iTaskType = 0;
        state.iTaskTotal = 0;
        state.arrTaskText.push_back(CommFunc::getLocalizable(kAllDoneTextKey)->text());
        return;
    }
    Task task = load(state.iTaskIndex);
    state.iTaskType = task.type;
    state.iTaskTotal = task.total;
    state.arrTaskText.push_back(describe(task.type, task.total));
}

} // namespace game
