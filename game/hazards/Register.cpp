// The hazards component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/hazards/Doghut.h"
#include "game/hazards/FireBall.h"
#include "game/hazards/FireOne.h"
#include "game/hazards/HazardSpawner.h"
#include "game/hazards/Hfire.h"
#include "game/hazards/Huoyan.h"
#include "game/hazards/Monone.h"
#include "game/hazards/Snake.h"
#include "game/hazards/SpriteOne.h"
#include "game/hazards/Zhu.h"

namespace game {

void RegisterHazardTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<Doghut>("Doghut");
    r.Add<FireBall>("FireBall");
    r.Add<FireOne>("FireOne");
    r.Add<HazardSpawner>("HazardSpawner");
    r.Add<Hfire>("Hfire");
    r.Add<Huoyan>("Huoyan");
    r.Add<Monone>("Monone");
    r.Add<Snake>("Snake");
    r.Add<SpriteOne>("SpriteOne");
    r.Add<Zhu>("Zhu");
}

}  // namespace game
