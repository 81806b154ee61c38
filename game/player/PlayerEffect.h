// PlayerEffect: a short-lived effect (the player's death puff) that removes its own object
// a second after it appears.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Sequence.h"

namespace game {

class PlayerEffect : public engine::Behaviour {
public:
    // Starts the countdown to the object's removal.
    void Start() override;

private:
    // How long the effect shows, seconds of scaled time.
    static constexpr float kLifetime = 1.0f;

    // Waits `seconds`, then destroys the effect's object.
    engine::Sequence DestroyAfter(float seconds);
};

}  // namespace game
