// GroundRay: a walker's downward ground probe, asked every frame. The shape the last hit was on
// is kept: while the ray still crosses that same shape (its collider alive, in the mask, its body
// in the world) the answer is yes without searching the world, which is exactly the world's own
// answer (a hit anywhere on the mask is enough). Any other frame asks the world.
#pragma once
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/hazards/KeptShape.h"

namespace game {

class GroundRay {
public:
    // Whether the ray from `from` along `direction` for `distance` meets anything of `mask`:
    // Physics::RayHits's answer.
    bool Hits(engine::Engine& e, engine::Vec2 from, engine::Vec2 direction, float distance, engine::LayerMask mask);

private:
    // The kept shape's answer for the ray p1..p2, or false when the shape cannot answer.
    bool KeptShapeHits(const b2RayCastInput& ray, engine::LayerMask mask) const;
    // Keeps the fixture and child of `c` the ray crosses; forgets all when none does.
    void Keep(engine::Collider2D* c, const b2RayCastInput& ray);

    KeptShape kept_;
};

}  // namespace game
