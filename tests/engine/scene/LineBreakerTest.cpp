#include "engine/scene/LineBreaker.h"

#include "engine/base/Utf8.h"
#include "engine/io/Language.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::LineBreaker;
using engine::Utf8;

// Full-width characters take two units, the others one, as in a monospaced CJK font.
float units(std::u32string_view line) {
    float width = 0.0f;
    for (char32_t c : line)
        width += c >= 0x2E80 ? 2.0f : 1.0f;
    return width;
}

std::vector<std::string> wrap(const std::string& text, float width, bool atSpacesOnly = false) {
    std::vector<std::string> lines;
    LineBreaker::wrap(Utf8::decode(text), width, atSpacesOnly, units,
                      [&lines](std::u32string_view line) { lines.push_back(Utf8::encode(line)); });
    return lines;
}

class LineBreakerTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Language::setOverride(""); }
};

TEST_F(LineBreakerTest, SentencesBreakAsATypesetterWouldInEachLanguage) {
    struct Row {
        const char* language;
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        // A small kana never starts a line: "ジャ" stays together.
        {"ja", "ジャンプ", 4, {"ジャ", "ンプ"}},
        {"ja", "ジャンプ", 6, {"ジャン", "プ"}},
        {"ja", "でジャンプ", 4, {"で", "ジャ", "ンプ"}},
        {"ja", "ちょっと", 2, {"ち", "ょ", "っ", "と"}}, // no room for two: cut at the edge
        {"ja", "ジャンプして壁を越えよう", 4, {"ジャ", "ンプ", "して", "壁を", "越え", "よう"}},
        {"ja", "ちょっとまって", 6, {"ちょっ", "とまっ", "て"}},
        // Nor the prolonged sound mark.
        {"ja", "スーパーヒーロー", 4, {"スー", "パー", "ヒー", "ロー"}},
        {"ja", "スーパーヒーロー", 6, {"スー", "パー", "ヒー", "ロー"}},
        // Nor closing brackets and full stops; an opening bracket never ends a line.
        {"ja", "壁に「タッチ」する。", 6, {"壁に", "「タッ", "チ」す", "る。"}},
        {"ja", "レースを選んでください。", 8, {"レースを", "選んでく", "ださい。"}},
        {"zh", "你好，世界。（测试）欢迎", 4, {"你", "好，", "世", "界。", "（测", "试）", "欢迎"}},
        {"zh",
         "选择一场比赛。参赛费在比赛开始时支付。",
         12,
         {"选择一场比", "赛。参赛费在", "比赛开始时支", "付。"}},
        // English keeps whole words; a word longer than the line is cut at the edge.
        {"en", "Touch to cross the next wall", 10, {"Touch to", "cross the", "next wall"}},
        {"en", "Choose a race. The fee is paid", 15, {"Choose a race.", "The fee is paid"}},
        {"en", "Supercalifragilistic", 8, {"Supercal", "ifragili", "stic"}},
        {"en", "well-known rules", 8, {"well-", "known", "rules"}},
        {"en", "", 8, {""}},
    };
    for (const Row& row : rows) {
        engine::Language::setOverride(row.language);
        EXPECT_EQ(wrap(row.text, row.width), row.lines)
            << row.language << " \"" << row.text << "\" at " << row.width;
    }
}

TEST_F(LineBreakerTest, AtSpacesOnlyKeepsRunsWithoutSpacesWhole) {
    engine::Language::setOverride("en");
    EXPECT_EQ(wrap("aa aa-aa", 5, true), (std::vector<std::string>{"aa", "aa-aa"}));
    EXPECT_EQ(wrap("日日日 日", 6, true), (std::vector<std::string>{"日日日", "日"}));
}

TEST_F(LineBreakerTest, OpportunitiesFollowTheStrictRules) {
    engine::Language::setOverride("ja");
    std::vector<bool> breaks;
    LineBreaker::opportunities(Utf8::decode("キャッチー。"), breaks);
    // キ|ャ|ッ|チ|ー|。 : only nothing may start a line here but キ itself.
    EXPECT_EQ(breaks, (std::vector<bool>{false, false, false, true, false, false}));
    LineBreaker::opportunities(Utf8::decode("a b"), breaks);
    EXPECT_EQ(breaks, (std::vector<bool>{false, false, true}));
    LineBreaker::opportunities(std::u32string_view(), breaks);
    EXPECT_TRUE(breaks.empty());
}

} // namespace
