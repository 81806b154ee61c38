/*
 * Runs the four registration functions below in a fixed order, once per process; a static flag
 * turns later calls away.
 */
#include "game/GameTypes.h"

namespace game {

void RegisterFlowTypes();
void RegisterProgressTypes();
void RegisterPlayerTypes();
void RegisterHazardTypes();

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterFlowTypes();
    RegisterProgressTypes();
    RegisterPlayerTypes();
    RegisterHazardTypes();
}

}  // namespace game
