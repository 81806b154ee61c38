// PlayerTrigger: a zone that runs its scene-set event list when the player enters it, e.g. to
// start the knife above it where nothing else does.
#pragma once
#include "engine/core/Assets.h"
#include "engine/core/Registry.h"

namespace game {

class PlayerTrigger : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<PlayerTrigger>& b);

    engine::EventList onPlayerEnter;  // scene-set: parameterless calls, in list order

    // Trigger entry (after the physics step): the player runs the list; others change nothing.
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game
