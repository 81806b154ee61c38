// The hazards component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/hazards/BrickProps.h"
#include "game/hazards/FallWall.h"
#include "game/hazards/Gobanner.h"
#include "game/hazards/HBoard.h"
#include "game/hazards/MapGone.h"
#include "game/hazards/Muban.h"

namespace game {

void RegisterHazardTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<BrickProps>("BrickProps");
    r.Add<FallWall>("FallWall");
    r.Add<Gobanner>("Gobanner");
    r.Add<HBoard>("HBoard");
    r.Add<MapGone>("MapGone");
    r.Add<Muban>("Muban");
}

}  // namespace game
