// PlayerContactTrap: the family of trap pieces sprung by the player running into them (the block
// bumped from below, the wall that falls after a touch). The raw collision becomes one hook that
// is called only for the player; each member says what a touch does.
#pragma once
#include "engine/core/Behaviour.h"

namespace game {

class PlayerContactTrap : public engine::Behaviour {
public:
    // Collision entry (dispatched after the physics step, so starting sequences and moving objects
    // is safe here): an object tagged exactly "Player" calls OnPlayerTouch; others change nothing.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

protected:
    // The player's body has just touched this piece; `player` is its object. Called for every
    // contact, also while an earlier touch is still being acted on.
    virtual void OnPlayerTouch(const engine::GameObject& player) = 0;
    // Whether `player` stands lower than this piece (its y less than the piece's y).
    bool IsBelow(const engine::GameObject& player) const;
};

}  // namespace game
