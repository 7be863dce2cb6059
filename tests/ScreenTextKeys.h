#pragma once

// Every key a screen asks the text tables for, shared by the checks of the shipped tables.
namespace testdata {

inline constexpr const char* kScreenTextKeys[] = {
    "about",
    "about1",
    "about2",
    "about3",
    "best",
    "new_best",
    "score",
    "share",
    "hero_family",
    "lessbell",
    "level_less",
    "title_challenge0",
    "challenge_show",
    "challenge_notshow",
    "complete_challenge",
    "completed_challenge",
    "title_challenge",
    "evaluate_des",
    "evaluate_instant",
    "evaluate_later",
    "howtoplay",
    "start",
    "racebtn_net",
    "loading",
    "pklianwan",
    "revenge_unreadable",
    "report_rejected",
    "macth",
    "worldrace_des",
    "worldrace_ok",
    "worldrace_cancel",
    "playerinfo",
    "title_name",
    "btn_alter",
    "btn_sure",
    "name_limit",
};

} // namespace testdata
