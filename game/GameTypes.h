// The game's component types, registered with the host's registry.
#pragma once

namespace game {

// Registers every game component type (idempotent).
void RegisterGameTypes();

}  // namespace game
