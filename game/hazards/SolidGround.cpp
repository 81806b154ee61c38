/*
 * Asks physics afresh whether a circle touches the ground layer.
 */
#include "game/hazards/SolidGround.h"

#include "engine/physics/Physics.h"

namespace game {

bool SolidGroundAt(engine::Engine& e, engine::Vec2 centre, float radius) {
    const int layer = e.LayerIndex(kSolidLayer);
    // Shifting by a negative index would be undefined.
    if (layer < 0) return false;
    return e.physics().OverlapsSolid(centre, radius, engine::LayerMask{1u << layer});
}

}  // namespace game
