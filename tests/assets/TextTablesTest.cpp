// The task chain, the task texts and the three text tables.

#include "engine/base/Utf8.h"
#include "tests/ScreenTextKeys.h"
#include "tests/assets/AssetFiles.h"

#include <set>

namespace {

using asset_test::readPlist;
using testdata::kScreenTextKeys;

// Number of printf conversions, "%%" not counted; *onlyD is false when one of them is not "%d".
int conversions(const std::string& text, bool* onlyD) {
    int n = 0;
    *onlyD = true;
    // Comparing i + 1 keeps text[i + 1] in range and also works for an empty text, where size() -
    // 1 would wrap around.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        if (text[i + 1] == '%') {
            // Steps over the second sign of the pair; otherwise "%%d" would count as a conversion.
            ++i;
            continue;
        }
        // The character right after the sign decides, so "%5d" counts but clears *onlyD. A text
        // without conversions leaves *onlyD true, which is why callers check the count too.
        ++n;
        *onlyD = *onlyD && text[i + 1] == 'd';
    }
    return n;
}

// One code point within the inclusive range is enough, so mixed text passes. The text is decoded
// first because the range is in code points, not UTF-8 bytes.
bool hasScript(const std::string& text, char32_t from, char32_t to) {
    for (char32_t c : engine::Utf8::decode(text)) {
        if (c >= from && c <= to) {
            return true;
        }
    }
    return false;
}

TEST(TaskChain, HundredTasksOfKnownKindsWithPositiveTargets) {
    auto root = readPlist("Data/taskdata.plist");
    ASSERT_TRUE(root);
    std::set<int> kinds;
    for (int i = 0; i < 100; ++i) {
        const engine::Value* task = root->get("task" + std::to_string(i));
        // Fatal, because the lookups below go through this pointer.
        ASSERT_TRUE(task && task->isDictionary()) << "task" << i;
        const engine::Value* kind = task->get("task_type");
        const engine::Value* total = task->get("task_total");
        ASSERT_TRUE(kind && total) << "task" << i;
        EXPECT_TRUE(kind->intValue() >= 1 && kind->intValue() <= 9) << "task" << i;
        EXPECT_GT(total->intValue(), 0) << "task" << i;
        kinds.insert(kind->intValue());
        // The first task hero (index 10) must be reachable without playing online.
        if (i < 10) {
            EXPECT_LE(kind->intValue(), 5) << "task" << i << " needs duels or levels";
        }
    }
    // Every kind was checked to lie in 1 to 9, so nine distinct values mean that each kind occurs.
    EXPECT_EQ(kinds.size(), 9u);
}

struct Language {
    const char* code;
    const char* tasks;
    char32_t scriptFrom, scriptTo; // a block the language's texts use (0 for Latin only)
};

void PrintTo(const Language& language, std::ostream* out) {
    *out << language.code << " (" << language.tasks << ")";
}

class TextTable : public ::testing::TestWithParam<Language> {};

TEST_P(TextTable, TaskTextsAreFormatsWithOneNumber) {
    auto root = readPlist(GetParam().tasks);
    ASSERT_TRUE(root);
    for (int kind = 1; kind <= 9; ++kind) {
        const std::string& text = root->textForKey("type" + std::to_string(kind));
        bool onlyD = false;
        // An exact count also catches an empty text, which has 0 conversions.
        EXPECT_EQ(conversions(text, &onlyD), 1) << GetParam().tasks << " type" << kind << ": " << text;
        EXPECT_TRUE(onlyD) << GetParam().tasks << " type" << kind;
    }
}

TEST_P(TextTable, HoldsEveryKeyInTheLanguage) {
    const std::string file = std::string("Data/Localizable_") + GetParam().code + ".plist";
    auto root = readPlist(file);
    auto english = readPlist("Data/Localizable_en.plist");
    ASSERT_TRUE(root && english);
    int inScript = 0;
    for (const char* key : kScreenTextKeys) {
        const std::string& text = root->textForKey(key);
        EXPECT_FALSE(text.empty()) << file << " lacks " << key;
        bool onlyD = false;
        const int n = conversions(text, &onlyD);
        // Only the task caption is a format; any other "%" would be printed as a conversion.
        EXPECT_EQ(n, std::string_view(key) == "title_challenge" ? 1 : 0) << file << " " << key;
        EXPECT_TRUE(onlyD) << file << " " << key;
        if (GetParam().scriptFrom == 0) {
            // Code points equal bytes only when each character takes one byte, which in UTF-8
            // means ASCII.
            EXPECT_EQ(engine::Utf8::length(text), text.size()) << file << " " << key << " is not plain ASCII";
        } else {
            inScript += hasScript(text, GetParam().scriptFrom, GetParam().scriptTo) ? 1 : 0;
            // Applies to every key, so even a text that stays in Latin letters has to differ from
            // the English one.
            EXPECT_NE(text, english->textForKey(key)) << file << " " << key << " is the English text";
        }
    }
    if (GetParam().scriptFrom != 0) {
        // Short words such as "OK" may stay Latin; sentences are in the language.
        EXPECT_GE(inScript, int(std::size(kScreenTextKeys)) - 3) << file;
    }
}

// The code picks the Localizable file and names the test. The Japanese range starts at the kana
// and runs through the CJK ideographs, so a text written only in kanji counts too; the Chinese
// range holds the ideographs alone. A start of 0 selects the ASCII check for English.
INSTANTIATE_TEST_SUITE_P(Languages, TextTable,
                         ::testing::Values(Language{"zh", "Data/tasks.plist", 0x4E00, 0x9FFF},
                                           Language{"ja", "Data/tasks_ja.plist", 0x3040, 0x9FFF},
                                           Language{"en", "Data/tasks_en.plist", 0, 0}),
                         [](const auto& p) { return std::string(p.param.code); });

} // namespace
