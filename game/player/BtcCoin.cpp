/*
 * Keeps the stored coin count in step with the coin: taking it adds one, putting it back subtracts
 * one.
 */
#include "game/player/BtcCoin.h"

#include "engine/core/Engine.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SoundManager.h"

namespace game {

void BtcCoin::Describe(engine::TypeBuilder<BtcCoin>& b) { b.Op("ResetStatus", &BtcCoin::ResetStatus); }

void BtcCoin::OnTaken() {
    auto& prefs = engine().prefs();
    prefs.SetInt(keys::kCoinNum, prefs.GetInt(keys::kCoinNum) + 1);
    // Without a sound manager the coin still counts, only silently.
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayGetCoin();
}

// Must follow a matching OnTaken, as the count is not held at zero.
void BtcCoin::OnPutBack() {
    auto& prefs = engine().prefs();
    prefs.SetInt(keys::kCoinNum, prefs.GetInt(keys::kCoinNum) - 1);
}

}  // namespace game
