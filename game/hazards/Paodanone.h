// Paodanone: the cannon shell of the brick cannon and the scripted cannonball. It starts
// pointing up at 5 units per second and passes through everything but the player.
#pragma once
#include "game/hazards/Shell.h"

namespace game {

class Paodanone final : public Shell {
public:
    Paodanone();
};

}  // namespace game
