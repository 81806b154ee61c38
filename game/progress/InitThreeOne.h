// InitThreeOne: the fire-bolt spawner of chapter three's first stretch, three timers (the third
// restarts at a random whole second). A row of FireSpawner.
#pragma once
#include "game/progress/FireSpawner.h"

namespace game {

class InitThreeOne final : public FireSpawner {
public:
    static void Describe(engine::TypeBuilder<InitThreeOne>& b);
    InitThreeOne();
};

}  // namespace game
