"""Text tables in Chinese, Japanese and English.

A literal backslash-n ("\\n" in these Python strings) is the line break the screens expand themselves.
"""

GAME_NAME = {"zh": "天空云雀", "ja": "スカイラーケン", "en": "SKY LARKEN"}
# The game name as the two lines of the menu's logo: a short upper line over the main word.
LOGO_LINES = {"zh": ("天空", "云雀"), "ja": ("スカイ", "ラーケン"), "en": ("SKY", "LARKEN")}

LOCALIZABLE = {
    "about": {"zh": "关于", "ja": "ゲームについて", "en": "About"},
    "about1": {
        "zh": "天空云雀是一款单指操作的跳跃游戏。在弹簧上弹起，看准时机点击屏幕，穿过墙壁的缺口！",
        "ja": "スカイラーケンは指一本で遊べるジャンプゲームです。バネで跳ねて、タイミングよくタップして壁のすき間を通り抜けよう！",
        "en": "Sky Larken is a one-touch jumping game. Bounce on the springs, tap at the right moment and fly through the gaps in the walls!",
    },
    "about2": {"zh": "版本 1.0", "ja": "バージョン 1.0", "en": "Version 1.0"},
    "about3": {
        "zh": "感谢您的游玩！",
        "ja": "遊んでくれてありがとう！",
        "en": "Thank you for playing!",
    },
    "best": {"zh": "最高分", "ja": "ベスト", "en": "Best"},
    "new_best": {"zh": "新纪录", "ja": "新記録", "en": "NEW"},
    "score": {"zh": "得分", "ja": "スコア", "en": "Score"},
    "share": {"zh": "分享", "ja": "シェア", "en": "Share"},
    "hero_family": {"zh": "英雄家族", "ja": "ヒーロー図鑑", "en": "Heroes"},
    "lessbell": {
        "zh": "金币不足！\\n多收集一些金币再来吧",
        "ja": "コインが足りません！\\nもっと集めてからまた来てね",
        "en": "Not enough coins!\\nCollect more and come back",
    },
    "level_less": {
        "zh": "等级不足！\\n在对战中获胜可以升级",
        "ja": "レベルが足りません！\\n対戦に勝ってレベルを上げよう",
        "en": "Your level is too low!\\nWin duels to level up",
    },
    "title_challenge0": {"zh": "挑战", "ja": "挑戦", "en": "Tasks"},
    "title_challenge": {"zh": "挑战 %d", "ja": "チャレンジ %d", "en": "Challenge %d"},
    "challenge_show": {"zh": "显示挑战提示", "ja": "チャレンジ通知を表示", "en": "Show challenge tips"},
    "challenge_notshow": {"zh": "隐藏挑战提示", "ja": "チャレンジ通知を隠す", "en": "Hide challenge tips"},
    "complete_challenge": {
        "zh": "完成挑战可以解锁神秘英雄。每次只进行一个挑战，完成后自动开始下一个。",
        "ja": "チャレンジを達成すると、ひみつのヒーローが仲間になります。チャレンジは一つずつ、達成すると次が始まります。",
        "en": "Complete challenges to unlock secret heroes. One challenge at a time: when it is done, the next one begins.",
    },
    "completed_challenge": {"zh": "已完成的挑战", "ja": "達成したチャレンジ", "en": "Completed challenges"},
    "challenge_all_done": {
        "zh": "恭喜！所有挑战都已完成",
        "ja": "おめでとう！すべてのチャレンジを達成しました",
        "en": "Well done! Every challenge is complete",
    },
    "evaluate_des": {
        "zh": "喜欢天空云雀吗？\\n如果喜欢，请给我们评个分吧！\\n你的支持是我们最大的动力。",
        "ja": "スカイラーケンは楽しんでいますか？\\nよろしければ評価をお願いします！\\n皆さんの応援が励みになります。",
        "en": "Enjoying Sky Larken?\\nPlease take a moment to rate it!\\nYour support keeps us going.",
    },
    "evaluate_instant": {"zh": "去评分", "ja": "評価する", "en": "Rate now"},
    "evaluate_later": {"zh": "以后再说", "ja": "あとで", "en": "Later"},
    "howtoplay": {"zh": "玩法说明", "ja": "遊び方", "en": "How to play"},
    "start": {"zh": "开始", "ja": "スタート", "en": "Start"},
    "racebtn_net": {
        "zh": "网络不可用，请检查网络后再参加世界赛",
        "ja": "ネットワークに接続できません。接続を確認してからワールドレースに参加してください",
        "en": "No network connection. Check your connection to join the world race",
    },
    "loading": {"zh": "正在寻找对手…", "ja": "対戦相手をさがしています…", "en": "Finding an opponent..."},
    "pklianwan": {
        "zh": "连接失败，请稍后再试",
        "ja": "接続に失敗しました。しばらくしてからもう一度お試しください",
        "en": "Connection failed. Please try again later",
    },
    "revenge_unreadable": {"zh": "对战信息不可用", "ja": "対戦の記録を確認できません", "en": "This challenge cannot be read"},
    "report_rejected": {"zh": "得分纪录失败", "ja": "スコアを記録できませんでした", "en": "Your score could not be recorded"},
    "macth": {"zh": "正在匹配对手", "ja": "マッチング中", "en": "Matching"},
    "worldrace_des": {
        "zh": "网络连接失败。\\n是否重试？",
        "ja": "ネットワークに接続できませんでした。\\nもう一度試しますか？",
        "en": "The network is unavailable.\\nTry again?",
    },
    "race_rival": {"zh": "对手", "ja": "相手", "en": "Rival"},
    "race_win": {"zh": "胜利", "ja": "勝ち", "en": "Win"},
    "race_lose": {"zh": "失败", "ja": "負け", "en": "Lose"},
    "race_draw": {"zh": "平局", "ja": "引き分け", "en": "Draw"},
    "race_waiting": {"zh": "等待对手完成…", "ja": "相手のゴールを待っています…", "en": "Waiting for your rival..."},
    "worldrace_ok": {"zh": "重试", "ja": "再試行", "en": "Retry"},
    "worldrace_cancel": {"zh": "取消", "ja": "キャンセル", "en": "Cancel"},
    "playerinfo": {"zh": "玩家信息", "ja": "プレイヤー情報", "en": "Player"},
    "title_name": {"zh": "昵称", "ja": "ニックネーム", "en": "Nickname"},
    "btn_alter": {"zh": "修改", "ja": "変更", "en": "Change"},
    "btn_sure": {"zh": "确定", "ja": "決定", "en": "OK"},
    "name_limit": {
        "zh": "昵称最多4个汉字或12个字母",
        "ja": "ニックネームは全角4文字、半角12文字までです",
        "en": "A nickname holds at most 12 letters",
    },
}

# Task kinds 1..9; each is a format filled with the task's target.
TASKS = {
    1: {"zh": "累计得到%d分", "ja": "合計%d点を獲得しよう", "en": "Score %d points in total"},
    2: {"zh": "单局得到%d分", "ja": "1回のプレイで%d点を取ろう", "en": "Score %d points in one round"},
    3: {"zh": "累计收集%d枚金币", "ja": "コインを合計%d枚集めよう", "en": "Collect %d coins in total"},
    4: {"zh": "单局收集%d枚金币", "ja": "1回のプレイでコインを%d枚集めよう", "en": "Collect %d coins in one round"},
    5: {"zh": "完成%d局游戏", "ja": "%d回プレイしよう", "en": "Play %d rounds"},
    6: {"zh": "等级达到%d级", "ja": "レベル%dに到達しよう", "en": "Reach level %d"},
    7: {"zh": "在对战中获胜%d次", "ja": "対戦で%d回勝とう", "en": "Win %d duels"},
    8: {"zh": "在一场对战中领先%d分获胜", "ja": "1回の対戦で%d点差をつけて勝とう", "en": "Win a duel by %d points"},
    9: {"zh": "在对战中连胜%d场", "ja": "対戦で%d連勝しよう", "en": "Win %d duels in a row"},
}

# The English texts for a target of 1 ("type%d_one"); Chinese and Japanese read the same for any count.
TASKS_ONE_EN = {
    1: "Score %d point in total",
    2: "Score %d point in one round",
    3: "Collect %d coin in total",
    4: "Collect %d coin in one round",
    5: "Play %d round",
    7: "Win %d duel",
    8: "Win a duel by %d point",
    9: "Win %d duel in a row",
}

LANGS = ("zh", "ja", "en")
TASK_FILES = {"zh": "Data/tasks.plist", "ja": "Data/tasks_ja.plist", "en": "Data/tasks_en.plist"}

# Texts drawn into pictures rather than fonts.
PICTURE_TITLES = {
    "index/img_title": GAME_NAME,
    "ResultLayer/re_title_over": {"zh": "游戏结束", "ja": "ゲームオーバー", "en": "GAME OVER"},
    "ResultLayer/re_title_timeout": {"zh": "时间到", "ja": "タイムアップ", "en": "TIME UP"},
    "ResultLayer/re_title_win": {"zh": "胜利", "ja": "勝利", "en": "YOU WIN"},
    "ResultLayer/re_title_draw": {"zh": "平局", "ja": "引き分け", "en": "DRAW"},
    "ResultLayer/re_title_lose": {"zh": "失败", "ja": "敗北", "en": "YOU LOSE"},
}
PICTURE_SUFFIX = {"zh": "cn", "ja": "ja", "en": "en"}


def all_table_texts():
    """Every text any table can put on screen (both the Localizable and the task tables)."""
    for row in LOCALIZABLE.values():
        yield from row.values()
    for row in TASKS.values():
        yield from row.values()
    yield from TASKS_ONE_EN.values()
