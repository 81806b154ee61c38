/*
 * Treats the object's active flag as the record of whether a pickup is taken: a touch clears it
 * before OnTaken, and the reset acts only on a cleared one before OnPutBack.
 */
#include "game/player/PlayerPickup.h"

#include "game/Tags.h"

namespace game {

void PlayerPickup::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || other->tag() != tags::kPlayer) return;
    gameObject()->SetActive(false);
    OnTaken();
}

void PlayerPickup::ResetStatus() {
    if (gameObject()->activeSelf()) return;
    gameObject()->SetActive(true);
    OnPutBack();
}

}  // namespace game
