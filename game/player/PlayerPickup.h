// PlayerPickup: the family of things lying in the level that the player takes by touching them
// (a coin, the green mushroom). A touch by the player hides the pickup and hands over what it
// gives; the section's reset brings a taken pickup back and takes back what it gave. Each member
// says only what it gives and how it takes that back.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/physics/Physics.h"

namespace game {

class PlayerPickup : public engine::Behaviour {
public:
    // Trigger entry (dispatched after the physics step, so activating or deactivating objects is
    // safe here): a collider tagged exactly "Player" takes the pickup; any other changes nothing.
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    // The section's reset, called through a reset group's event list: a taken pickup comes back
    // and its gift is taken back; one still lying in the level is left alone.
    void ResetStatus();

protected:
    // The player has just taken the pickup; its object is already hidden.
    virtual void OnTaken() = 0;
    // The pickup has just been shown again by the reset: undo what OnTaken gave.
    virtual void OnPutBack() = 0;
};

}  // namespace game
