/*
 * Starts a one-second countdown when the effect starts, then destroys the object that carries it.
 */
#include "game/player/SelfRemovingEffect.h"

#include "engine/core/Engine.h"

namespace game {

void SelfRemovingEffect::Start() { StartSequence(DelayDeath(kLifetime)); }

engine::Sequence SelfRemovingEffect::DelayDeath(float seconds) {
    co_await engine::Wait{seconds};
    engine().Destroy(gameObject());
}

}  // namespace game
