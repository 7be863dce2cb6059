/*
 * Builds one half of a wall from the theme's size tables and swaps it between its round look and
 * the tutorial's plain bar. initData picks the table slot, initSprite sets the body size and hit
 * boxes, and initAramture places the visible pillar by that body size, so they run in this order.
 * reset puts the round look's children aside in keptLook while the bar is up and brings them back
 * when the same theme returns. Hit tests go through hitShape, which reads the boxes as they stand
 * at the call.
 */
#include "game/play/Fire.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Armature.h"
#include "game/app/AppState.h"
#include "game/app/GameApplication.h"

namespace game {

namespace {
constexpr int kKindRed = 1;
constexpr int kKindGreen = 2;
// Width of the tutorial's bar at the 1080-point design width.
constexpr float kHelpBarWidth = 60.0f;
} // namespace

Fire* Fire::create(int iKind) {
    auto* fire = new Fire();
    fire->iKind = iKind;
    return finishCreate(fire, fire->init());
}

// Theme 4 gives slot 3; themes 0 and 5 both fall back to slot 0.
int Fire::themeSlot(int iThemeIndex) {
    const int slot = iThemeIndex - 1;
    if (slot >= 0 && slot < kThemeCount) return slot;
    ENGINE_LOG("Fire: theme %d out of range, using theme 1", iThemeIndex);
    return 0;
}

bool Fire::init() {
    if (!Sprite::init()) return false;
    initData();
    initSprite();
    initAramture();
    bRoundLook = true;
    return true;
}

void Fire::initData() {
    iThemeSlot = themeSlot(AppState::current()->iThemeIndex);
}

// The caller must add the sprite to the half; here it only gets its size, from a texture rectangle
// with no picture behind it.
engine::Sprite* Fire::addBlank(const engine::Size& size) {
    engine::Sprite* sprite = engine::Sprite::create();
    sprite->setTextureRect(engine::Rect({}, size));
    return sprite;
}

void Fire::initSprite() {
    const engine::Size& body = BODY_SIZE[iThemeSlot];
    const engine::Size& a = PART_A_SIZE[iThemeSlot];
    const engine::Size& b = PART_B_SIZE[iThemeSlot];
    const engine::Size& c = PART_C_SIZE[iThemeSlot];

    engine::Sprite* bodyRect = addBlank(body);
    // Only the content size is taken: with an empty texture rectangle the half itself draws nothing.
    setContentSize(bodyRect->getContentSize());
    bodyRect->setPosition(body.width / 2, body.height / 2);
    if (iKind == kKindRed || iKind == kKindGreen) {
        bodyRect->setColor(iKind == kKindRed ? engine::Color3B{255, 0, 0} : engine::Color3B{0, 255, 0});
        addChild(bodyRect);
    }

    // A stands on the base, B on top of A, and C hangs from the body's top edge. In slot 0, B ends
    // at 571 + 357 = 928 and C starts at 1338 - 412 = 926, so no gap is left between them.
    pPartA = addBlank(a);
    pPartA->setPosition(body.width / 2, a.height / 2);
    pPartB = addBlank(b);
    pPartB->setPosition(b.width / 2 + PART_B_X[iThemeSlot], b.height / 2 + a.height);
    pPartC = addBlank(c);
    pPartC->setPosition(c.width / 2 + PART_C_X[iThemeSlot], body.height - c.height / 2);
    for (engine::Sprite* part : {pPartA, pPartB, pPartC}) {
        addChild(part);
        part->setVisible(false);
    }
}

void Fire::initAramture() {
    engine::Armature* armature = engine::Armature::create(ARMATURE_NAMES[iThemeSlot]);
    // Without an armature the half still has its size and hit boxes, so it can be hit but shows no
    // pillar.
    if (armature == nullptr) return;
    armature->getAnimation()->playWithIndex(0);
    const engine::Size& size = getContentSize();
    armature->setPosition(size.width / 2, size.height / 2 - ARMATURE_DROP[iThemeSlot] * size.height);
    addChild(armature, 0, kArmatureTag);
}

void Fire::reset() {
    const bool help = AppState::current()->bInHelp;
    const int slot = themeSlot(AppState::current()->iThemeIndex);
    // The round's look of this theme is built once and shown again: up already, or kept aside while the
    // half was a tutorial bar. Its armature starts its loop over, as a new one would.
    const bool shown = bRoundLook && iThemeSlot == slot;
    const bool kept = !bRoundLook && keptSlot == slot;
    if (!help && (shown || kept)) {
        if (kept) {
            removeAllChildrenWithCleanup(true);
            for (const engine::RefPtr<engine::Node>& child : keptLook)
                addChild(child.get(), child->getZOrder(), child->getTag());
            keptLook.clear();
            keptSlot = -1;
            pPartA = keptParts[0];
            pPartB = keptParts[1];
            pPartC = keptParts[2];
            iThemeSlot = slot;
            setContentSize(BODY_SIZE[slot]);
            bRoundLook = true;
        }
        if (auto* armature = dynamic_cast<engine::Armature*>(getChildByTag(kArmatureTag))) {
            armature->getAnimation()->playWithIndex(0);
            armature->updateBones();
        }
        return;
    }
    // This must come before the children are removed: the references in keptLook keep them alive,
    // and so keep the plain pointers in keptParts valid. keptSlot needs the old iThemeSlot, which
    // initData may change below. A second reset within the tutorial finds bRoundLook false and
    // leaves the kept look alone.
    if (bRoundLook && help) {
        for (engine::Node* child : getChildren())
            keptLook.emplace_back(child);
        keptParts = {pPartA, pPartB, pPartC};
        keptSlot = iThemeSlot;
    }
    removeAllChildrenWithCleanup(true);
    pPartA = pPartB = pPartC = nullptr;
    bRoundLook = !help;
    if (!help) {
        keptLook.clear();
        keptSlot = -1;
        initData();
        initSprite();
        initAramture();
        return;
    }
    initData();
    const float width =
        engine::Director::getInstance()->getWinSize().width * kHelpBarWidth / GameApplication::kDesignWidth;
    engine::Sprite* bar = addBlank({width, BODY_SIZE[iThemeSlot].height});
    bar->setColor(engine::Color3B::black());
    setContentSize(bar->getContentSize());
    bar->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(bar);
}

bool Fire::containPos(const engine::Point& p) const {
    return hitShape().contains(p);
}

Fire::HitShape Fire::hitShape() const {
    HitShape shape;
    shape.toLocal = worldToNodeTransform();
    // boundingBox is in the half's own space, the one toLocal leads to, so points and boxes can be
    // compared directly.
    for (const engine::Sprite* part : {pPartC, pPartB, pPartA}) {
        if (part == nullptr) continue;
        const engine::Rect box = part->boundingBox();
        shape.boxes[shape.count++] = {box.getMinX(), box.getMaxX(), box.getMinY(), box.getMaxY()};
    }
    return shape;
}

} // namespace game
