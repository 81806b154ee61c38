#include "game/progress/InitThreeOne.h"

namespace game {

namespace {
constexpr SpawnSpot kSpots[] = {
    {{-14.55f, -1.83f, 0}, 1, false},
    {{14.55f, 4.07f, 0}, 0, false},
    {{-14.55f, 1.1f, 0}, 1, true},  // the odd one: restarts at 0, 1 or 2 s, so its beat wanders
};
}  // namespace

void InitThreeOne::Describe(engine::TypeBuilder<InitThreeOne>& b) { FireSpawner::Describe(b, std::size(kSpots)); }

InitThreeOne::InitThreeOne() : FireSpawner(SpawnerFamily{kSpots}) {}

}  // namespace game
