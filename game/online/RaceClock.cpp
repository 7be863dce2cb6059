/*
 * Counts a caller-owned number of seconds down and mirrors it on a label, keeping no state of its
 * own. The caller schedules the ticks after start and has to end them itself once tick returns
 * false.
 */
#include "game/online/RaceClock.h"

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/scene/LabelBMFont.h"

#include <cstdio>

namespace game {

namespace {

constexpr engine::Color3B kRed{255, 0, 0};
constexpr float kPulseOut = 0.4f;
constexpr float kPulseBack = 0.2f;
constexpr float kPulseWait = 0.5f;

} // namespace

std::string RaceClock::text(int seconds) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "00:%02d", seconds);
    return clock;
}

void RaceClock::start(engine::LabelBMFont* label, int& seconds) {
    seconds = kSeconds;
    label->setString(text(seconds));
    label->setVisible(true);
}

bool RaceClock::tick(engine::LabelBMFont* label, int& seconds) {
    --seconds;
    label->setString(text(seconds));
    if (seconds <= 0) {
        label->stopAllActions();
        return false;
    }
    if (seconds <= kRedFrom) {
        label->setColor(kRed);
        // Each pulse repeats forever, so the previous tick's must go first or two would drive the
        // same scale and opacity. One round takes 0.4 + 0.2 + 0.5 = 1.1 s, so a tick one second
        // later cuts it during the closing wait, when the label is already back at rest.
        label->stopAllActions();
        label->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::Spawn::create(engine::ScaleTo::create(kPulseOut, RaceClock::kPulseScale),
                                  engine::FadeOut::create(kPulseOut)),
            engine::Spawn::create(engine::ScaleTo::create(kPulseBack, RaceClock::kRestScale),
                                  engine::FadeIn::create(kPulseBack)),
            engine::DelayTime::create(kPulseWait))));
    }
    return true;
}

} // namespace game
