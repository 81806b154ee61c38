/*
 * Holds five spawn spots as constant data and hands them to FireSpawner; Describe passes the same
 * table's size, so both follow one list.
 */
#include "game/progress/InitThreeTwo.h"

namespace game {

namespace {
constexpr SpawnSpot kSpots[] = {
    {{-14.55f, 7.2f, 0}, 1, false},  {{14.55f, 11.1f, 0}, 0, false}, {{-14.55f, 12.86f, 0}, 1, false},
    {{14.55f, 13.86f, 0}, 0, false}, {{14.55f, 22.f, 0}, 0, false},
};
}  // namespace

void InitThreeTwo::Describe(engine::TypeBuilder<InitThreeTwo>& b) { FireSpawner::Describe(b, std::size(kSpots)); }

InitThreeTwo::InitThreeTwo() : FireSpawner(SpawnerFamily{kSpots}) {}

}  // namespace game
