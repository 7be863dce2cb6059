#pragma once

#include "engine/actions/Animate.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

#include <array>

namespace game {

// A spring on the ground between two walls: it allows 1 to 3 bounces, its picture shows how many are
// left, each bounce plays a squeeze, the last one a breaking animation after which it hides. In the help
// tutorial it never breaks and shows the plain theme-0 pictures.
//
// Frames "spring%d_%d_%d.png" of (theme, bounces left or 0 for the breaking, frame number) come from the
// sheets "spring/springs0.plist" to "spring/springs4.plist", loaded by the game scene. The theme is the
// app state's iThemeIndex, 0 in the tutorial (except for the picture a spring is created with).
// Drawn at scale 0.8; the layer sets the anchor. Main thread only.
class Spring : public engine::Sprite {
public:
    static constexpr float kScale = 0.8f;
    static constexpr float kSqueezeDelay = 0.06f;
    static constexpr float kBreakDelay = 0.03f;
    // Entries of `anims`: the breaking animation, then the squeeze of each count of bounces left.
    static constexpr int kBreakAnim = 0;
    static constexpr int kAnimCount = 4;

    // iLeftTimes = times; null when the picture of that count cannot be shown.
    static Spring* create(int times);
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Makes the shared table the current theme's and mode's (outside the tutorial: breaking, squeeze 1,
    // 2, 3; inside it every entry is the theme-0 squeeze of count 1): built once each, kept while the
    // other mode's is up. The table keeps its entries.
    static void initAnim();
    // Lets the tables' entries go (a new scene, the end of the process, tests).
    static void clearAnim();
    static engine::Animate* getAnim(int entry) { return anims[static_cast<std::size_t>(entry)].get(); }

    bool isTouchable() const { return iLeftTimes > 0; }
    int getLeftTimes() const { return iLeftTimes; }
    // One bounce: squeeze, then the resting picture of what is left; the last one breaks the spring, which
    // stops being touchable the moment the bounce starts. In the tutorial the count stays 1.
    void touch();
    // Resting picture of the bounces left (nothing once broken); clears the app state's bInTouch.
    void updateFrame();
    // End of the breaking: hidden, bInTouch cleared.
    void touchCall();
    // Shown again with `times` bounces (1 in the tutorial).
    void reuse(int times);

private:
    Spring() = default;

    static std::array<engine::RefPtr<engine::Animate>, kAnimCount> anims;
    // What a bounce runs, by entry of `anims` (the break's entry: squeeze 1, then breaking), built with the
    // table (or on first use without one) and shared by every spring like the table itself; they reach the
    // spring through the node running them.
    static std::array<engine::RefPtr<engine::Action>, kAnimCount> bounces;
    static engine::Action* bounce(int entry);

    int iLeftTimes = 0;
};

} // namespace game
