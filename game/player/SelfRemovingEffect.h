// SelfRemovingEffect: the family of short-lived effect objects (death puffs and the like) that
// remove their own object a fixed time after they appear. Each member is one line: its type name.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Sequence.h"

namespace game {

class SelfRemovingEffect : public engine::Behaviour {
public:
    // Once, on the first frame: starts the countdown to the object's removal.
    void Start() override;

protected:
    SelfRemovingEffect() = default;

private:
    // How long every effect shows, seconds of scaled time.
    static constexpr float kLifetime = 1.0f;

    // Waits `seconds`, then destroys the effect's object.
    engine::Sequence DelayDeath(float seconds);
};

}  // namespace game
