/*
 * Runs the scene-set event list on every trigger entry by an object tagged as the player, with no
 * limit to one run.
 */
#include "game/hazards/PlayerTrigger.h"

#include "engine/physics/Physics.h"
#include "game/Tags.h"

namespace game {

void PlayerTrigger::Describe(engine::TypeBuilder<PlayerTrigger>& b) {
    b.Field("onPlayerEnter", &PlayerTrigger::onPlayerEnter);
}

void PlayerTrigger::OnTriggerEnter2D(engine::Collider2D* other) {
    if (other && other->gameObject()->tag == tags::kPlayer) onPlayerEnter.Invoke();
}

}  // namespace game
