// Paodaotwo: the shell a window of the level fires. It starts pointing left at 12 units per
// second (the scene may set another speed) and stops at the first trigger it meets, so a level
// that fires one right closes its lane with a trigger.
#pragma once
#include "game/hazards/Shell.h"

namespace game {

class Paodaotwo final : public Shell {
public:
    Paodaotwo();
};

}  // namespace game
