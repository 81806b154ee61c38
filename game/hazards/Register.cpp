// The hazards component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/hazards/Bee.h"
#include "game/hazards/BrickProps.h"
#include "game/hazards/Cannon.h"
#include "game/hazards/FallWall.h"
#include "game/hazards/Flappy.h"
#include "game/hazards/FlappyBullet.h"
#include "game/hazards/Gobanner.h"
#include "game/hazards/HBoard.h"
#include "game/hazards/Knife.h"
#include "game/hazards/MapGone.h"
#include "game/hazards/Muban.h"
#include "game/hazards/Paodanone.h"
#include "game/hazards/Paodaotwo.h"
#include "game/hazards/PdBody.h"
#include "game/hazards/PlayerTrigger.h"

namespace game {

void RegisterHazardTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<Bee>("Bee");
    r.Add<BrickProps>("BrickProps");
    r.Add<Cannon>("Cannon");
    r.Add<FallWall>("FallWall");
    r.Add<Flappy>("Flappy");
    r.Add<FlappyBullet>("FlappyBullet");
    r.Add<Gobanner>("Gobanner");
    r.Add<HBoard>("HBoard");
    r.Add<Knife>("Knife");
    r.Add<MapGone>("MapGone");
    r.Add<Muban>("Muban");
    r.Add<Paodanone>("Paodanone");
    r.Add<Paodaotwo>("Paodaotwo");
    r.Add<PdBody>("PdBody");
    r.Add<PlayerTrigger>("PlayerTrigger");
}

}  // namespace game
