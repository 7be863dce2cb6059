/*
 * Offers two race types and passes the chosen one to the game entry that fits the screen the page
 * was opened from. Both buttons lead to choose, which records the choice, closes the page and then
 * calls the game; cancelling just closes it. onClosed tells these two ways apart by chosen_.
 */
#include "desktop/RacePage.h"

#include "desktop/HostTexts.h"
#include "engine/base/Log.h"
#include "engine/scene/LayerColor.h"
#include "game/api/HostEntries.h"

namespace desktop {

namespace {
constexpr float kTextSize = 44.0f;
constexpr float kButtonWidth = 760.0f;
constexpr float kCancelWidth = 420.0f;
} // namespace

RacePage* RacePage::create(int coins, int from) {
    auto* page = new RacePage();
    return finishCreate(page, page->initRace(coins, from));
}

bool RacePage::initRace(int coins, int from) {
    from_ = from;
    using Key = HostTexts::Key;
    if (!initPage(HostTexts::get(Key::RaceTitle), kHeight)) return false;
    const float middle = kPanelWidth / 2;
    // The coins just fill this label; both race buttons are added whatever the amount.
    addText(HostTexts::get(Key::RaceCoins, {std::to_string(coins)}), kTextSize, middle, kHeight - 210);
    addText(HostTexts::get(Key::RaceHint), 34.0f, middle, kHeight - 290, 0.5f, {190, 200, 220});
    addButton(HostTexts::get(Key::RaceButton, {"1", std::to_string(kFeeOne)}), middle, kHeight - 430,
              kButtonWidth, kTypeOneTag, [this] { choose(1); });
    addButton(HostTexts::get(Key::RaceButton, {"2", std::to_string(kFeeTwo)}), middle, kHeight - 590,
              kButtonWidth, kTypeTwoTag, [this] { choose(2); });
    addButton(HostTexts::get(Key::Cancel), middle, 120, kCancelWidth, kCancelTag, [this] { close(); },
              {96, 100, 112});
    return true;
}

void RacePage::choose(int type) {
    ENGINE_LOG("host: world race type %d chosen", type);
    // Must precede close, or onClosed would take the choice for a cancel and poll the badge. from_
    // is copied beforehand so that no member is read after the page has closed.
    chosen_ = true;
    const int from = from_;
    close();
    if (from == 0)
        game::HostEntries::goLeiDaV(type);
    else
        game::HostEntries::reGoLeiDaV(type);
}

void RacePage::onClosed() {
    if (!chosen_ && from_ == 0) game::HostEntries::checkVsMsg();
}

} // namespace desktop
