/*
 * On start, runs a sequence that waits kLifetime seconds, then destroys its own object.
 */
#include "game/player/PlayerEffect.h"

#include "engine/core/Engine.h"

namespace game {

void PlayerEffect::Start() { StartSequence(DestroyAfter(kLifetime)); }

engine::Sequence PlayerEffect::DestroyAfter(float seconds) {
    co_await engine::Wait{seconds};
    engine().Destroy(gameObject());
}

}  // namespace game
