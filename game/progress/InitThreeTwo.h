// InitThreeTwo: the fire-bolt spawner of chapter three's upper stretch, five timers. A row of
// FireSpawner.
#pragma once
#include "game/progress/FireSpawner.h"

namespace game {

class InitThreeTwo final : public FireSpawner {
public:
    static void Describe(engine::TypeBuilder<InitThreeTwo>& b);
    InitThreeTwo();
};

}  // namespace game
