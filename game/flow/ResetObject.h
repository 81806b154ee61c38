// ResetObject: a section's reset group; on a respawn in its section it calls, in order, the reset
// operations of the section's monsters, traps, pickups and map manager that the scene lists.
#pragma once
#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

class ResetObject : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<ResetObject>& b);

    // Scene-set: parameterless calls (ResetState, ResetStatus, ...) on components of the scene.
    engine::EventList OnResetHandler;

    // Runs every call of OnResetHandler in list order; an empty list does nothing.
    void Reset();
};

}  // namespace game
