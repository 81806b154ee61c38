/*
 * Configures the Shell base through one row, adding no logic.
 */
#include "game/hazards/Paodaotwo.h"

namespace game {

Paodaotwo::Paodaotwo() : Shell(ShellFamily{.speed = 12, .dir = {-1, 0}, .anyTriggerStops = true}) {}

}  // namespace game
