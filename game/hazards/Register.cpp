// The hazards component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/hazards/BrickProps.h"
#include "game/hazards/Doghut.h"
#include "game/hazards/FallWall.h"
#include "game/hazards/FireBall.h"
#include "game/hazards/FireOne.h"
#include "game/hazards/Gobanner.h"
#include "game/hazards/HBoard.h"
#include "game/hazards/HazardSpawner.h"
#include "game/hazards/Hfire.h"
#include "game/hazards/Huoyan.h"
#include "game/hazards/MapGone.h"
#include "game/hazards/Monone.h"
#include "game/hazards/Muban.h"
#include "game/hazards/Snake.h"
#include "game/hazards/SpriteOne.h"
#include "game/hazards/Zhu.h"

namespace game {

void RegisterHazardTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<BrickProps>("BrickProps");
    r.Add<Doghut>("Doghut");
    r.Add<FallWall>("FallWall");
    r.Add<FireBall>("FireBall");
    r.Add<FireOne>("FireOne");
    r.Add<Gobanner>("Gobanner");
    r.Add<HBoard>("HBoard");
    r.Add<HazardSpawner>("HazardSpawner");
    r.Add<Hfire>("Hfire");
    r.Add<Huoyan>("Huoyan");
    r.Add<MapGone>("MapGone");
    r.Add<Monone>("Monone");
    r.Add<Muban>("Muban");
    r.Add<Snake>("Snake");
    r.Add<SpriteOne>("SpriteOne");
    r.Add<Zhu>("Zhu");
}

}  // namespace game
