#pragma once

#include <string>
#include <string_view>

namespace game {

class AppState;

// The challenge-task chain as the data files describe it: "Data/taskdata.plist" maps "task%d" of an index
// to its kind ("task_type") and target ("task_total"); the text file of the device language maps "type%d"
// of a kind to a description holding one "%d" for the target ("Data/tasks.plist" Chinese,
// "Data/tasks_ja.plist" Japanese, "Data/tasks_en.plist" any other language), and "type%d_one" to the
// description for a target of 1 where the language's wording differs.
class TaskTable {
public:
    // The chain's length: an index of kTaskCount or more is the completed chain.
    static constexpr int kTaskCount = 100;
    static constexpr const char* kAllDoneTextKey = "challenge_all_done";

    struct Task {
        int type = 0;
        int total = 0;
    };

    // The task at index; a missing entry reads as kind 0, target 0, with a log line.
    static Task load(int index);
    // The description of a task of kind type with target total, in the device language; "" (with a log
    // line) when the text file has no entry for the kind.
    static std::string describe(int type, int total);
    // format with its first "%d" replaced by value and "%%" by "%". The text comes from a data file, so it
    // is never handed to printf: any other conversion stays as written.
    static std::string formatCount(std::string_view format, int value);

    // The index is what counts; the stored flag only records the end.
    static bool isComplete(const AppState& state);
    // Start-up: index and count from the store, then the task of that index (loadTask).
    static void loadStoredTask(AppState& state);
    // Kind, target and text of the task at the state's index into the state; the completed chain's end
    // (the localised kAllDoneTextKey) past the last task. Leaves the count alone.
    static void loadTask(AppState& state);
};

} // namespace game
