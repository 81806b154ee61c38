// BtcCoin: a coin lying in the level. Taken, it counts one more coin this attempt and plays the
// coin sound; the section's reset puts it back and counts it off again, so a coin taken before a
// death is not kept.
#pragma once
#include "engine/core/Registry.h"
#include "game/player/PlayerPickup.h"

namespace game {

class BtcCoin final : public PlayerPickup {
public:
    static void Describe(engine::TypeBuilder<BtcCoin>& b);

protected:
    // "coin_num" + 1 and the coin sound.
    void OnTaken() override;
    // "coin_num" - 1.
    void OnPutBack() override;
};

}  // namespace game
