#pragma once

#include "desktop/HostPage.h"

namespace desktop {

// The host's world-race page: the two race types with their entry fees and the player's coins. Choosing
// a type closes the page and hands the type to the game (goLeiDaV when opened from the main menu, from 0,
// reGoLeiDaV from the result screen); cancel and the back key close it, and over the main menu, which hid
// its race badge when it opened the page, ask the game to poll that badge again (checkVsMsg).
class RacePage : public HostPage {
public:
    static constexpr int kTypeOneTag = 11;
    static constexpr int kTypeTwoTag = 12;
    static constexpr int kCancelTag = 13;
    static constexpr int kFeeOne = 5;
    static constexpr int kFeeTwo = 10;
    static constexpr float kHeight = 900.0f;

    static RacePage* create(int coins, int from);

protected:
    RacePage() = default;
    void onClosed() override;

private:
    bool initRace(int coins, int from);
    void choose(int type);

    int from_ = 0;
    bool chosen_ = false;
};

} // namespace desktop
