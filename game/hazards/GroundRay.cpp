#include "game/hazards/GroundRay.h"

#include "engine/core/GameObject.h"

namespace game {

namespace {
// One shape child against the ray, as the world's ray cast tests it.
bool ChildHits(const b2Fixture* f, int child, const b2RayCastInput& ray) {
    b2RayCastOutput out;
    return f->RayCast(&out, ray, child);
}
}  // namespace

bool GroundRay::KeptShapeHits(const b2RayCastInput& ray, engine::LayerMask mask) const {
    const engine::Collider2D* c = collider_.get();
    if (!c || !mask.Contains(c->gameObject()->layer)) return false;
    const auto& fixtures = c->fixtures();
    if (fixture_ < 0 || fixture_ >= static_cast<int>(fixtures.size())) return false;
    const b2Fixture* f = fixtures[static_cast<size_t>(fixture_)];
    // A body out of the world keeps its fixtures but the world's ray cast no longer finds them.
    if (!f->GetBody()->IsEnabled() || child_ >= f->GetShape()->GetChildCount()) return false;
    return ChildHits(f, child_, ray);
}

void GroundRay::Keep(engine::Collider2D* c, const b2RayCastInput& ray) {
    collider_ = c;
    fixture_ = child_ = -1;
    if (!c) return;
    const auto& fixtures = c->fixtures();
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const b2Fixture* f = fixtures[i];
        for (int k = 0; k < f->GetShape()->GetChildCount(); ++k)
            if (ChildHits(f, k, ray)) {
                fixture_ = static_cast<int>(i);
                child_ = k;
                return;
            }
    }
    collider_.reset();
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
