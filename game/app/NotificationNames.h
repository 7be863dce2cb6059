#pragma once

// The names screens post and observe through the engine's notification centre, always without an object.
// Poster -> observer (handler) beside each; each screen's own code says what its handler does.
namespace game::notify {

// MainLayer (play, versus, help), BeforePVPLayer (versus intro closed) -> GameScene (notifaCallBack).
inline constexpr const char* kGamePlay = "notifa_game_play";
// ResultLayer (replay), GameScene (tutorial left, came from play) -> GameScene (notifaCallReplay).
inline constexpr const char* kGameReplay = "game_replay";
// ResultLayer (home, back key), GameScene (back key over the result screen) -> GameScene (notifaCallHome).
inline constexpr const char* kGameHome = "game_home";
// GameBgLayer (tutorial's leave button) -> GameScene (notifaCallExitHelp).
inline constexpr const char* kExitHelp = "msg_exit_help";
// Hero (a bounce after the tutorial's third crossing) -> GameBgLayer (listenPlayable).
inline constexpr const char* kHelpPlayable = "msg_help_playable";
// WallLayer (a crossing's scroll finished) -> GameScene (receiveScoreMSG).
inline constexpr const char* kUpdateScore = "update_score";
// Wall (coin picked up) -> GameScene (receiveCoinMSG).
inline constexpr const char* kUpdateCoin = "update_coin";
// BeforePVPLayer (race entry paid) -> GameScene (updateBiaoNum).
inline constexpr const char* kUpdateBiaoNum = "msg_update_biaonum";
// HeroSprite -> HeroFamily (updateBiaoNum).
inline constexpr const char* kUpdateBiao = "msg_update_biao";
// HeroSprite -> HeroFamily (showTasks).
inline constexpr const char* kShowTasks = "msg_show_tasks";
// HeroSprite -> MainLayer (updateNewHeroInfo).
inline constexpr const char* kUpdateNewHero = "msg_update_newhero";
// AboutLayer (close, back key) -> MainLayer (listenClickable), observed only while the menu is on stage.
inline constexpr const char* kExitAbout = "msg_exit_about";
// PlayerInfoLayer (close, back key) -> MainLayer (listenClickable), observed only while on stage.
inline constexpr const char* kExitInfo = "msg_exit_info";
// EvaluateLayer (either button), GameScene (back key closes the prompt) -> ResultLayer (listenEvaluate).
inline constexpr const char* kEvaluateClick = "msg_evaluate_click";
// MainLayer (versus), ResultLayer (versus again), GameScene (tutorial left, came from versus)
// -> GameScene (initPkInfo).
inline constexpr const char* kPvpInitInfo = "tag_pvp_initinfo";
// GameScene (opponent arrived under the result screen) -> ResultLayer (updateInfoSuccess).
inline constexpr const char* kPvpInitSuccess = "tag_pvp_initsuccess";
// GameScene (network unavailable) -> MainLayer (getPVPInfoFail), ResultLayer (updateInfoFail).
inline constexpr const char* kPvpInitFail = "tag_pvp_initfail";
// MainLayer (playPVP) -> GameScene (notifaCallPVP).
inline constexpr const char* kPvpPlay = "tag_pvp_play";
// ResultLayer (updateInfoSuccess, startVS) -> GameScene (notifaCallPVPReplay).
inline constexpr const char* kPvpReplay = "tag_pvp_replay";
// MainLayer (goPkRevenge), ResultLayer (host revenge request) -> GameScene (initRevengeInfo).
inline constexpr const char* kRevengeInitInfo = "tag_revenge_initinfo";
// GameScene (getRevengeReady) -> MainLayer (startRevenge), ResultLayer (initRevengeSuccess).
inline constexpr const char* kRevengeInitSuccess = "tag_revenge_initsuccess";
// ResultLayer (initRevengeSuccess) -> GameScene (revengeReplay).
inline constexpr const char* kRevengeReplay = "tag_revenge_replay";
// ShowLeiDaLayer (race opponent matched) -> MainLayer (startVS), ResultLayer (startVS).
inline constexpr const char* kVsInitSuccess = "tag_vs_initsuccess";
// RaceProgress (the partner's final score is known, or will not be) -> ResultLayer (its race report).
inline constexpr const char* kVsFinal = "tag_vs_final";
// RaceWarnLayer (retry, opened from the main menu) -> MainLayer (showLeiDa).
inline constexpr const char* kVsShowLeiDaMain = "tag_vs_showleida_main";
// RaceWarnLayer (retry, opened from the result screen) -> ResultLayer (showLeiDa).
inline constexpr const char* kVsShowLeiDaResult = "tag_vs_showleida_rs";
// GameScene (back to the main menu; back key closing its message panel), ShowLeiDaLayer (close)
// -> MainLayer (updateMsg).
inline constexpr const char* kUpdateCheckMsg = "tag_update_checkmsg";

} // namespace game::notify
