#include "game/app/TaskTable.h"

#include "engine/io/FileUtils.h"
#include "engine/io/Language.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <utility>

namespace {

using game::TaskTable;

class TaskTableTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance().setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets"); }
    void TearDown() override { engine::Language::setOverride(""); }
};

// Every task of the chain, and a target of 1 for every kind, reads right in English: the singular for
// one ("Win 1 duel"), the plural for more.
TEST_F(TaskTableTest, EnglishCountsReadInTheSingularForOne) {
    engine::Language::setOverride("en");
    std::set<std::pair<int, int>> shown;
    for (int index = 0; index < 100; ++index) {
        const TaskTable::Task task = TaskTable::load(index);
        shown.insert({task.type, task.total});
    }
    for (int kind = 1; kind <= 9; ++kind)
        shown.insert({kind, 1});
    const std::regex singular(R"(\b1 (points|coins|rounds|duels)\b)");
    const std::regex plural(R"(\b([02-9]|\d\d+) (point|coin|round|duel)\b)");
    for (const auto& [kind, total] : shown) {
        const std::string text = TaskTable::describe(kind, total);
        ASSERT_FALSE(text.empty()) << "kind " << kind;
        EXPECT_FALSE(std::regex_search(text, singular)) << text;
        EXPECT_FALSE(std::regex_search(text, plural)) << text;
    }
    EXPECT_EQ(TaskTable::describe(7, 1), "Win 1 duel");
    EXPECT_EQ(TaskTable::describe(7, 2), "Win 2 duels");
    EXPECT_EQ(TaskTable::describe(8, 1), "Win a duel by 1 point");
}

// Languages without a singular form read the one text for every count.
TEST_F(TaskTableTest, ChineseAndJapaneseUseTheirOneTextForOne) {
    engine::Language::setOverride("ja");
    EXPECT_EQ(TaskTable::describe(7, 1), "対戦で1回勝とう");
    engine::Language::setOverride("zh");
    EXPECT_EQ(TaskTable::describe(7, 1), "在对战中获胜1次");
}

} // namespace
