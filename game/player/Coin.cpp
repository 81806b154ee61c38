/*
 * Adds one to the stored coin count at start, then lifts the coin until its life span runs out.
 */
#include "game/player/Coin.h"

#include "engine/core/Engine.h"
#include "game/progress/ProgressKeys.h"

namespace game {

void Coin::Start() {
    auto& prefs = engine().prefs();
    prefs.SetInt(keys::kCoinNum, prefs.GetInt(keys::kCoinNum) + 1);
}

void Coin::Update() {
    const float dt = engine().time().deltaTime;
    count += dt;
    // With frames of 0.1 s the count passes 0.35 on the fourth, so the coin rises on three frames,
    // 0.9 units in all.
    if (count > time) {
        engine().Destroy(gameObject());
        return;
    }
    const engine::Vec2 up = transform().up();
    transform().SetPosition(transform().position() + engine::Vec3(up * (speed * dt)));
}

}  // namespace game
