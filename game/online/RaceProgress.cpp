#include "game/online/RaceProgress.h"

#include "engine/base/Log.h"
#include "engine/io/HttpResponse.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/NotificationNames.h"
#include "game/online/RaceClock.h"
#include "game/online/ServerReplies.h"
#include "game/online/ServerRequest.h"
#include "game/online/ServerUrls.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

constexpr float kNameSize = 40.0f;
constexpr float kScoreScale = 0.8f;
constexpr float kNameGap = 6.0f; // between the score's lower edge and the name's upper edge
constexpr int kClientErrors = 400;
constexpr int kServerErrors = 500;

RaceProgress* live = nullptr;           // the race whose partner's final score may still come
const RaceProgress* answered = nullptr; // the latest race, once its server answered an exchange

} // namespace

RaceProgress* RaceProgress::create() {
    auto* progress = new RaceProgress();
    return finishCreate(progress, progress->init());
}

RaceProgress::~RaceProgress() {
    if (live == this) live = nullptr;
    if (answered == this) answered = nullptr;
}

RaceProgress* RaceProgress::awaiting() {
    return live;
}

bool RaceProgress::heard() {
    return answered != nullptr;
}

void RaceProgress::leave(Mode mode) {
    eMode = mode;
    if (live == this) live = nullptr;
}

bool RaceProgress::init() {
    if (!Node::init()) return false;
    const AppState& state = *AppState::current();
    pScore = engine::LabelBMFont::create("0", CommFunc::getLocalizableFont("font_9.fnt"));
    pScore->setScale(kScoreScale);
    addChild(pScore, 0, kScoreTag);
    pName = engine::LabelTTF::create(state.strEnemyName, "", kNameSize);
    // Below the score: above it the name would run into the window's top edge.
    pName->setPosition(0.0f,
                       -(pScore->getContentSize().height * kScoreScale + pName->getContentSize().height) / 2 -
                           kNameGap);
    addChild(pName, 0, kNameTag);
    show(0);
    // Hidden until the server shows it has the live race.
    setVisible(false);
    iNpcScore = state.iEnemyScore;
    bNpc = state.iEnemyIsNPC != 0;
    eMode = bNpc ? Mode::Npc : Mode::Live;
    live = this;
    answered = nullptr;
    // The first report goes at once: the partner learns that this player races.
    fSinceSend = kQuietGap;
    scheduleUpdate();
    return true;
}

void RaceProgress::onExit() {
    stop();
    Node::onExit();
}

void RaceProgress::update(float dt) {
    fElapsed += dt;
    fSinceSend += dt;
    // A computer races on to the clock's end, whatever this player's end.
    if (bNpc && eMode != Mode::Off) {
        const float share = std::min(fElapsed, static_cast<float>(RaceClock::kSeconds)) / RaceClock::kSeconds;
        show(static_cast<int>(static_cast<float>(iNpcScore) * share));
    }
    if (!racing()) return;
    if (bFinished && fElapsed >= raceEnd() + kFinalWait) {
        ENGINE_LOG("race progress: no final score from the partner, %d counts", iPartnerScore);
        settle();
        return;
    }
    if (exchange.isWaiting()) return;
    const bool urgent = bFinished || iScore != iSentScore;
    if (fSinceSend >= (urgent ? kReportGap : kQuietGap)) send();
}

void RaceProgress::setScore(int score) {
    if (!bFinished) iScore = score;
}

void RaceProgress::finish() {
    if (bFinished) return;
    bFinished = true;
    fFinishedAt = fElapsed;
}

void RaceProgress::stop() {
    exchange.giveUp();
    leave(Mode::Off);
    unscheduleUpdate();
}

void RaceProgress::send() {
    const bool done = bFinished;
    iSentScore = iScore;
    fSinceSend = 0.0f;
    const unsigned ticket = exchange.start();
    ServerRequest::send(ServerUrls::raceProgress(iScore, done), this,
                        [this, ticket, done](const engine::HttpResponse& reply) {
                            if (!exchange.take(ticket) || !racing()) return;
                            if (!ServerReplies::succeeded(reply)) {
                                onReply(reply);
                                return;
                            }
                            const ServerReplies::RaceProgress partner =
                                ServerReplies::readRaceProgress(reply);
                            bHeard = true;
                            answered = this;
                            setVisible(true);
                            // A computer opponent's score is its own; the server has none of it.
                            if (!bNpc) {
                                iPartnerScore = partner.vsScore;
                                show(iPartnerScore);
                            }
                            // Final on both sides only once this player's own final report is in.
                            if (done && (bNpc || partner.vsDone)) settle();
                        });
}

void RaceProgress::onReply(const engine::HttpResponse& reply) {
    if (reply.statusCode < kClientErrors || reply.statusCode >= kServerErrors) {
        ENGINE_LOG("race progress failed: %d %s", reply.statusCode, reply.errorText.c_str());
        return;
    }
    // A server without the live race: the race goes on as the protocol has it.
    ENGINE_LOG("race progress refused: %d", reply.statusCode);
    leave(Mode::Off);
    setVisible(false);
    engine::NotificationCenter::getInstance()->postNotification(notify::kVsFinal);
}

void RaceProgress::show(int score) {
    if (score == iShown) return;
    iShown = score;
    pScore->setString(std::to_string(score));
}

void RaceProgress::settle() {
    leave(Mode::Settled);
    AppState& state = *AppState::current();
    if (bHeard && !bNpc) state.iEnemyScore = iPartnerScore;
    ENGINE_LOG("race final: %d against %d", iScore, state.iEnemyScore);
    engine::NotificationCenter::getInstance()->postNotification(notify::kVsFinal);
}

float RaceProgress::raceEnd() const {
    // A computer opponent's end is known: only this player's final report is waited for.
    return bNpc ? fFinishedAt : std::max(fFinishedAt, static_cast<float>(RaceClock::kSeconds));
}

} // namespace game
