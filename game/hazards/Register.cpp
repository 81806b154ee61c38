// The hazards component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/hazards/Bee.h"
#include "game/hazards/Cannon.h"
#include "game/hazards/Flappy.h"
#include "game/hazards/FlappyBullet.h"
#include "game/hazards/Knife.h"
#include "game/hazards/Paodanone.h"
#include "game/hazards/Paodaotwo.h"
#include "game/hazards/PdBody.h"
#include "game/hazards/PlayerTrigger.h"

namespace game {

void RegisterHazardTypes() {
    [[maybe_unused]] auto& r = engine::TypeRegistry::Get();
    r.Add<Bee>("Bee");
    r.Add<Cannon>("Cannon");
    r.Add<Flappy>("Flappy");
    r.Add<FlappyBullet>("FlappyBullet");
    r.Add<Knife>("Knife");
    r.Add<Paodanone>("Paodanone");
    r.Add<Paodaotwo>("Paodaotwo");
    r.Add<PdBody>("PdBody");
    r.Add<PlayerTrigger>("PlayerTrigger");
}

}  // namespace game
