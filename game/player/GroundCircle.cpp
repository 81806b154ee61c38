#include "game/player/GroundCircle.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace game {

namespace {
// Beyond b2TestOverlap's own tolerance (10 * b2_epsilon): a segment farther than this from the
// circle cannot overlap it.
constexpr float kSlack = 1e-4f;

// One shape child against the circle, as the world's overlap query tests it. Segments of a chain
// nowhere near the circle are passed over first, in the body's frame.
bool ChildOverlaps(const b2Fixture* f, int child, engine::Vec2 centre, float radius) {
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf;
    xf.Set({centre.x, centre.y}, 0);
    const b2Shape* s = f->GetShape();
    const b2Transform& bodyXf = f->GetBody()->GetTransform();
    if (s->GetType() == b2Shape::e_chain) {
        const auto* chain = static_cast<const b2ChainShape*>(s);
        const b2Vec2 local = b2MulT(bodyXf, xf.p);
        const float reach = radius + chain->m_radius + kSlack;
        const b2Vec2 a = chain->m_vertices[child], b = chain->m_vertices[child + 1];
        if (std::max(a.x, b.x) < local.x - reach || std::min(a.x, b.x) > local.x + reach ||
            std::max(a.y, b.y) < local.y - reach || std::min(a.y, b.y) > local.y + reach)
            return false;
    }
    return b2TestOverlap(&circle, 0, s, child, xf, bodyXf);
}
}  // namespace

bool GroundCircle::KeptShapeOverlaps(engine::Vec2 centre, float radius, engine::LayerMask mask) const {
    const engine::Collider2D* c = collider_.get();
    if (!c || !mask.Contains(c->gameObject()->layer)) return false;
    const auto& fixtures = c->fixtures();
    if (fixture_ < 0 || fixture_ >= static_cast<int>(fixtures.size())) return false;
    const b2Fixture* f = fixtures[static_cast<size_t>(fixture_)];
    // A body out of the world keeps its fixtures but the world's query no longer finds them.
    if (!f->GetBody()->IsEnabled() || child_ >= f->GetShape()->GetChildCount()) return false;
    return ChildOverlaps(f, child_, centre, radius);
}

void GroundCircle::Keep(engine::Collider2D* c, engine::Vec2 centre, float radius) {
    collider_ = c;
    fixture_ = child_ = -1;
    if (!c) return;
    const auto& fixtures = c->fixtures();
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const b2Fixture* f = fixtures[i];
        for (int k = 0; k < f->GetShape()->GetChildCount(); ++k)
            if (ChildOverlaps(f, k, centre, radius)) {
                fixture_ = static_cast<int>(i);
                child_ = k;
                return;
            }
    }
    collider_.reset();
}

bool GroundCircle::Overlaps(engine::Engine& e, engine::Vec2 centre, float radius, engine::LayerMask mask) {
    engine::Physics& ph = e.physics();
    const uint64_t version = ph.worldVersion();
    if (asked_ && version == version_ && centre == centre_ && radius == radius_ && mask.bits == mask_) return answer_;
    asked_ = true;
    version_ = version;
    centre_ = centre;
    radius_ = radius;
    mask_ = mask.bits;
    if (KeptShapeOverlaps(centre, radius, mask)) return answer_ = true;
    engine::Collider2D* found = probe_.Find(ph, centre, radius, mask);
    Keep(found, centre, radius);
    return answer_ = found != nullptr;
}

}  // namespace game
