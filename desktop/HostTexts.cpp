/*
 * Supplies the host's own texts in English, Chinese and Japanese from one constant table. get()
 * picks the language, takes the row through raw(), falls back to English when that yields nothing,
 * and then lets fill() put the values into the numbered places. The table is indexed directly by
 * Key, so its order is part of the contract with the enum.
 */
#include "desktop/HostTexts.h"

#include "game/app/CommFunc.h"

#include <array>

namespace desktop {

namespace {

// The texts are indexed by Language, so their order must match that enum. A translation left off
// the end of a row is a null pointer, which raw() turns into an empty string.
struct Row {
    HostTexts::Key key;
    const char* texts[static_cast<int>(HostTexts::Language::Count)]; // en, zh, ja
};

using K = HostTexts::Key;
// Rows must stand in the order of HostTexts::Key: a new key needs its row at the same position. A
// row out of place fails the key check in raw() and its text comes back empty.
constexpr std::array<Row, static_cast<std::size_t>(K::Count)> kTable{{
    {K::RaceTitle, {"World race", "世界竞速", "ワールドレース"}},
    {K::RaceCoins, {"Your coins: {1}", "你的金币：{1}", "所持コイン：{1}"}},
    {K::RaceHint,
     {"Choose a race. The fee is paid when the race starts.", "选择一场比赛。参赛费在比赛开始时支付。",
      "レースを選んでください。参加費はレース開始時に支払われます。"}},
    {K::RaceButton, {"Race {1} - fee {2} coins", "比赛{1}：参赛费{2}金币", "レース{1}：参加費{2}コイン"}},
    {K::Cancel, {"Cancel", "取消", "キャンセル"}},
    {K::MessagesTitle, {"Messages", "消息", "メッセージ"}},
    {K::Loading, {"Loading...", "加载中…", "読み込み中…"}},
    {K::ServerDown,
     {"The game server cannot be reached.", "无法连接游戏服务器。", "ゲームサーバーに接続できません。"}},
    {K::NoMessages,
     {"No one has played your records yet.", "还没有人挑战过你的记录。",
      "まだ誰もあなたの記録に挑戦していません。"}},
    {K::MessageLine, {"course {1} \u00b7 score {2}", "赛道{1} \u00b7 得分{2}", "コース{1} \u00b7 スコア{2}"}},
    {K::Avenged, {"avenged", "已复仇", "リベンジ済み"}},
    {K::Revenge, {"Revenge", "复仇", "リベンジ"}},
    {K::RevengeTaken, {"{1} took revenge", "{1}向你复仇", "{1}がリベンジしました"}},
    {K::ReportLine,
     {"course {1} \u00b7 your score {2}", "赛道{1} \u00b7 你的得分{2}",
      "コース{1} \u00b7 あなたのスコア{2}"}},
    {K::TheyWon, {"they won", "对方获胜", "相手の勝ち"}},
    {K::TheyLost, {"they lost", "对方落败", "相手の負け"}},
    {K::TheyDrew, {"a draw", "平局", "引き分け"}},
    {K::Newer, {"Newer", "较新", "新しい順"}},
    {K::Older, {"Older", "较早", "古い順"}},
    {K::Close, {"Close", "关闭", "閉じる"}},
    {K::Shared, {"Shared: {1}", "已分享：{1}", "共有しました：{1}"}},
    {K::RateTitle, {"Rate Sky Larken", "为Sky Larken评分", "Sky Larkenを評価"}},
    {K::RateThanks, {"Thank you for playing!", "感谢你的游玩！", "遊んでくれてありがとう！"}},
    {K::RateWhere,
     {"On a phone this opens the game's page in the app store, where you can rate it.",
      "在手机上，这里会打开应用商店中本游戏的页面，你可以在那里为它评分。",
      "スマートフォンでは、アプリストアのゲームのページが開き、そこで評価できます。"}},
    {K::AboutTitle, {"About Sky Larken", "关于Sky Larken", "Sky Larkenについて"}},
    {K::AboutGame,
     {"A one-touch arcade game: touch to cross the next wall.",
      "一触即玩的街机游戏：触摸屏幕，越过下一道墙。",
      "ワンタッチのアーケードゲーム：タッチして次の壁を越えよう。"}},
    {K::AboutCredits,
     {"Art and sound are made by the project's own generator.", "美术和音效均由本项目自己的生成器制作。",
      "グラフィックとサウンドはプロジェクト独自のジェネレーターで作られています。"}},
    {K::AboutAddress,
     {"Source code and issues: the Sky Larken project's repository.",
      "源代码与问题反馈：Sky Larken项目的代码仓库。",
      "ソースコードと不具合の報告：Sky Larkenプロジェクトのリポジトリ。"}},
}};

// Finds each place by its number, not by position, so a translation may order the places as its
// grammar needs. For RaceButton, the values "2" and "50" give "Race 2 - fee 50 coins". A value
// whose mark is not in the text is ignored, and a mark without a value stays as written.
std::string fill(std::string text, std::initializer_list<std::string> values) {
    int place = 0;
    for (const std::string& value : values) {
        const std::string mark = "{" + std::to_string(++place) + "}";
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), value);
    }
    return text;
}

} // namespace

std::string HostTexts::raw(Key key, Language language) {
    const auto index = static_cast<std::size_t>(key);
    // The bounds test has to come first, since the key comparison reads the row. Language::Count
    // is refused because it would index one past the last text.
    if (index >= kTable.size() || kTable[index].key != key || language == Language::Count) return "";
    const char* text = kTable[index].texts[static_cast<int>(language)];
    return text ? text : "";
}

std::string HostTexts::get(Key key, Language language, std::initializer_list<std::string> values) {
    std::string text = raw(key, language);
    // Covers a missing translation; if English is empty too, the result is an empty string.
    if (text.empty()) text = raw(key, Language::English);
    return fill(std::move(text), values);
}

std::string HostTexts::get(Key key, std::initializer_list<std::string> values) {
    return get(key, current(), values);
}

// Asks the game on each call and stores nothing, so texts fetched after a language change use the
// new one. Languages of the game without a column here get English.
HostTexts::Language HostTexts::current() {
    switch (game::CommFunc::getLanguage()) {
    case game::CommFunc::Language::Chinese:
        return Language::Chinese;
    case game::CommFunc::Language::Japanese:
        return Language::Japanese;
    default:
        return Language::English;
    }
}

} // namespace desktop
