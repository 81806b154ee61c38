#include "game/hazards/SolidGround.h"

#include "engine/physics/Physics.h"

namespace game {

bool SolidGroundAt(engine::Engine& e, engine::Vec2 centre, float radius) {
    const int layer = e.LayerIndex(kSolidLayer);
    if (layer < 0) return false;
    const engine::LayerMask mask{1u << layer};
    for (engine::Collider2D* c : e.physics().OverlapCircleAll(centre, radius, mask))
        if (c && !c->isTrigger) return true;
    return false;
}

}  // namespace game
