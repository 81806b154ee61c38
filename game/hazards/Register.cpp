// The hazards component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/hazards/Bee.h"
#include "game/hazards/BrickProps.h"
#include "game/hazards/Cannon.h"
#include "game/hazards/Doghut.h"
#include "game/hazards/FallWall.h"
#include "game/hazards/FireBall.h"
#include "game/hazards/FireOne.h"
#include "game/hazards/Flappy.h"
#include "game/hazards/FlappyBullet.h"
#include "game/hazards/Gobanner.h"
#include "game/hazards/HBoard.h"
#include "game/hazards/HazardSpawner.h"
#include "game/hazards/Hfire.h"
#include "game/hazards/Huoyan.h"
#include "game/hazards/Knife.h"
#include "game/hazards/MapGone.h"
#include "game/hazards/Monone.h"
#include "game/hazards/Muban.h"
#include "game/hazards/Paodanone.h"
#include "game/hazards/Paodaotwo.h"
#include "game/hazards/PdBody.h"
#include "game/hazards/PlayerTrigger.h"
#include "game/hazards/Snake.h"
#include "game/hazards/SpriteOne.h"
#include "game/hazards/Zhu.h"

namespace game {

// Adds each concrete hazard component to the shared registry under a string equal to its class
// name. The family bases PatrolMonster and Shell are left out: their constructors are protected
// and need a row, which each derived class supplies.
void RegisterHazardTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<Bee>("Bee");
    r.Add<BrickProps>("BrickProps");
    r.Add<Cannon>("Cannon");
    r.Add<Doghut>("Doghut");
    r.Add<FallWall>("FallWall");
    r.Add<FireBall>("FireBall");
    r.Add<FireOne>("FireOne");
    r.Add<Flappy>("Flappy");
    r.Add<FlappyBullet>("FlappyBullet");
    r.Add<Gobanner>("Gobanner");
    r.Add<HBoard>("HBoard");
    r.Add<HazardSpawner>("HazardSpawner");
    r.Add<Hfire>("Hfire");
    r.Add<Huoyan>("Huoyan");
    r.Add<Knife>("Knife");
    r.Add<MapGone>("MapGone");
    r.Add<Monone>("Monone");
    r.Add<Muban>("Muban");
    // Both shells use Shell's templated Describe, which offers only speed; they stay separate
    // types because each brings its own ShellFamily row.
    r.Add<Paodanone>("Paodanone");
    r.Add<Paodaotwo>("Paodaotwo");
    r.Add<PdBody>("PdBody");
    r.Add<PlayerTrigger>("PlayerTrigger");
    // PatrolMonster's Describe depends on the row of the type it is instantiated for: Snake gets
    // ground, areaA and areaB, SpriteOne gets ground and checkGround but no areas, and Zhu gets
    // the areas and grivityFlag.
    r.Add<Snake>("Snake");
    r.Add<SpriteOne>("SpriteOne");
    r.Add<Zhu>("Zhu");
}

}  // namespace game
