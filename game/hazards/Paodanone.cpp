/*
 * Passes the Shell base its settings; all behaviour comes from there.
 */
#include "game/hazards/Paodanone.h"

namespace game {

Paodanone::Paodanone() : Shell(ShellFamily{.speed = 5, .dir = {0, 1}, .anyTriggerStops = false}) {}

}  // namespace game
