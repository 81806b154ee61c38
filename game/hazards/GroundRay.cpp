#include "game/hazards/GroundRay.h"

namespace game {

namespace {
// One shape child against the ray, as the world's ray cast tests it.
bool ChildHits(const b2Fixture* f, int child, const b2RayCastInput& ray) {
    b2RayCastOutput out;
    return f->RayCast(&out, ray, child);
}
}  // namespace

bool GroundRay::KeptShapeHits(const b2RayCastInput& ray, engine::LayerMask mask) const {
    int child = 0;
    const b2Fixture* f = kept_.Usable(mask, child);
    return f && ChildHits(f, child, ray);
}

void GroundRay::Keep(engine::Collider2D* c, const b2RayCastInput& ray) {
    kept_.Keep(c, [&ray](const b2Fixture* f, int child) { return ChildHits(f, child, ray); });
}

bool GroundRay::Hits(engine::Engine& e, engine::Vec2 from, engine::Vec2 direction, float distance,
                     engine::LayerMask mask) {
    // The same end points the world's ray cast is given.
    const engine::Vec2 d = direction.Normalized();
    if (distance <= 0 || (d.x == 0 && d.y == 0)) return false;
    const engine::Vec2 to = from + d * distance;
    b2RayCastInput ray;
    ray.p1 = {from.x, from.y};
    ray.p2 = {to.x, to.y};
    ray.maxFraction = 1.0f;
    if (KeptShapeHits(ray, mask)) return true;
    const engine::RaycastHit2D hit = e.physics().Raycast(from, direction, distance, mask);
    Keep(hit.collider, ray);
    return static_cast<bool>(hit);
}

}  // namespace game
