#pragma once

#include "engine/scene/Sprite.h"

namespace game {

// The coin a wall may carry in its opening, picture "common/sp_biao.png". Once taken it is disabled and
// hidden; a wall replaces it only when the wall is recycled or reset.
class Coin : public engine::Sprite {
public:
    static constexpr const char* kPicture = "common/sp_biao.png";

    // Autoreleased, able; null when the picture cannot be loaded.
    static Coin* create();
    bool init() override;

    // Able and visible go together.
    void setAble(bool b);
    bool isAble() const { return bAble; }

protected:
    Coin() = default;

private:
    bool bAble = true;
};

} // namespace game
