/*
 * Narrows collision entries to those of the player before calling the derived piece's hook, and
 * offers that piece a height test.
 */
#include "game/hazards/PlayerContactTrap.h"

#include "game/Tags.h"

namespace game {

void PlayerContactTrap::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->tag == tags::kPlayer) OnPlayerTouch(*collision.gameObject);
}

bool PlayerContactTrap::IsBelow(const engine::GameObject& player) const {
    // Strict comparison: at equal heights the player does not count as below.
    return player.transform().position().y < transform().position().y;
}

}  // namespace game
