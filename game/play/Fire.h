#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Point.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/scene/Sprite.h"

#include <array>
#include <vector>

namespace game {

// One half of a wall: a themed pillar whose look is the theme's looping armature and whose collision
// shape is three invisible boxes forming a stepped column, widest at the base (A), narrowest at the tip
// (C). The half itself draws nothing; its content size is the theme's body size. The wall turns the upper
// half by 180 degrees, so for both halves the tip faces the opening.
//
// In the help tutorial a half is rebuilt (reset) as a plain black bar 60 points wide at the design width,
// with no boxes and no armature. Sizes are design points, used unscaled. The theme comes from the app
// state's iThemeIndex (1 to 4) when the half is built or reset.
class Fire : public engine::Sprite {
public:
    static constexpr int kThemeCount = 4;
    static constexpr int kArmatureTag = 250;

    static constexpr std::array<engine::Size, kThemeCount> BODY_SIZE = {
        engine::Size{202, 1338}, engine::Size{192, 1339}, engine::Size{144, 1467}, engine::Size{189, 1467}};
    static constexpr std::array<engine::Size, kThemeCount> PART_A_SIZE = {
        engine::Size{202, 571}, engine::Size{192, 578}, engine::Size{144, 738}, engine::Size{189, 558}};
    static constexpr std::array<engine::Size, kThemeCount> PART_B_SIZE = {
        engine::Size{161, 357}, engine::Size{156, 403}, engine::Size{112, 371}, engine::Size{154, 569}};
    static constexpr std::array<engine::Size, kThemeCount> PART_C_SIZE = {
        engine::Size{155, 412}, engine::Size{125, 358}, engine::Size{80, 358}, engine::Size{106, 341}};
    static constexpr std::array<float, kThemeCount> PART_B_X = {17.0f, 24.0f, 0.0f, 18.5f};
    static constexpr std::array<float, kThemeCount> PART_C_X = {17.0f, 26.0f, 25.0f, 47.0f};
    static constexpr std::array<const char*, kThemeCount> ARMATURE_NAMES = {"bingyuan", "rongdong", "zhulin",
                                                                            "yinghua"};
    // How far below the body's centre the armature stands, as a fraction of the body height.
    static constexpr std::array<float, kThemeCount> ARMATURE_DROP = {0.13f, 0.1f, 0.03f, 0.1f};

    // iKind 0 plain (walls); 1 and 2 also show the body as a red or green rectangle. Autoreleased; null
    // when the sprite cannot be initialised.
    static Fire* create(int iKind);

    // Theme slot for a theme number: iThemeIndex - 1, or slot 0 (with a log line) for a number outside
    // 1 to 4, so the tables are never read out of range.
    static int themeSlot(int iThemeIndex);

    bool init() override;
    // iThemeSlot from the app state's current theme.
    void initData();
    // Body size and the three hit boxes (and the tinted body for kinds 1 and 2).
    void initSprite();
    // The theme's armature, playing its animation 0, tag kArmatureTag.
    void initAramture();
    // Rebuilds every child for the current theme, or as the tutorial's black bar while bInHelp is set. The
    // round's look of a theme is built once: shown again (its armature's loop started over) after a bar.
    void reset();
    // Whether the world point p lies in one of the hit boxes, tested in the half's own unturned space
    // (origin at the body's lower left). Always false for a tutorial bar.
    bool containPos(const engine::Point& p) const;

    // The hit boxes and the half's world-to-own transform as they stand now, for testing many points at
    // once: the same answers as containPos until the half or a parent moves.
    struct HitShape {
        struct Box {
            float minX, maxX, minY, maxY;
            bool operator==(const Box&) const = default;
        };
        engine::AffineTransform toLocal;
        std::array<Box, 3> boxes; // tip first
        int count = 0;
        bool operator==(const HitShape&) const = default;
        // Rect::containsPoint on each box, its edges summed once.
        bool contains(const engine::Point& p) const {
            const engine::Point local = toLocal.apply(p);
            for (int i = 0; i < count; ++i) {
                const Box& box = boxes[i];
                if (local.x >= box.minX && local.x <= box.maxX && local.y >= box.minY && local.y <= box.maxY)
                    return true;
            }
            return false;
        }
    };
    HitShape hitShape() const;

    int getKind() const { return iKind; }
    int getThemeSlot() const { return iThemeSlot; }
    // The hit boxes, or null for a tutorial bar. Children of the half.
    engine::Sprite* getPartA() const { return pPartA; }
    engine::Sprite* getPartB() const { return pPartB; }
    engine::Sprite* getPartC() const { return pPartC; }

protected:
    Fire() = default;

private:
    engine::Sprite* addBlank(const engine::Size& size);

    int iKind = 0;
    int iThemeSlot = 0;
    engine::Sprite* pPartA = nullptr; // children, kept alive by the half
    engine::Sprite* pPartB = nullptr;
    engine::Sprite* pPartC = nullptr;
    bool bRoundLook = false; // the children are the round's look of iThemeSlot (not a tutorial bar)
    // The round's look, kept while the half is a tutorial bar (keptSlot -1: none kept).
    std::vector<engine::RefPtr<engine::Node>> keptLook;
    std::array<engine::Sprite*, 3> keptParts{};
    int keptSlot = -1;
};

} // namespace game
