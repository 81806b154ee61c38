#include "game/player/GroundCircle.h"

#include <algorithm>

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
    int child = 0;
    const b2Fixture* f = kept_.Usable(mask, child);
    return f && ChildOverlaps(f, child, centre, radius);
}

void GroundCircle::Keep(engine::Collider2D* c, engine::Vec2 centre, float radius) {
    kept_.Keep(c, [&](const b2Fixture* f, int child) { return ChildOverlaps(f, child, centre, radius); });
}

bool GroundCircle::Overlaps(engine::Engine& e, engine::Vec2 centre, float radius, engine::LayerMask mask) {
    engine::Physics& ph = e.physics();
    const uint64_t version = ph.worldVersion();
    if (asked_ && version == version_ && centre == centre_ && radius == radius_ && mask.bits == mask_)
        return answer_;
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
