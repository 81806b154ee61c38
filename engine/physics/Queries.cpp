// Queries: overlap, raycast and touching tests against a layer mask.
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsDetail.h"

namespace engine {

using namespace physics_detail;

namespace {
// The collider a fixture belongs to (see ColliderOf), looked up here without a call.
inline Collider2D* ColliderHere(b2Fixture* f) { return static_cast<Collider2D*>(HandleTable::Get().Find(HandleOf(f))); }

class OverlapQuery final : public b2QueryCallback {
public:
    b2CircleShape circle;
    b2Transform xf;
    LayerMask mask;
    static constexpr float kSlack = 1e-4f;  // well above b2TestOverlap's 10 * b2_epsilon
    bool all = false;
    bool solidOnly = false;          // triggers do not count
    std::vector<Collider2D*> found;  // every hit, when all
    Collider2D* first = nullptr;     // the hit that ends the query, when not all (no allocation)
    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = ColliderHere(f);
        if (!c || !mask.Contains(c->gameObject()->layer)) return true;
        if (solidOnly && c->isTrigger) return true;
        const b2Shape* s = f->GetShape();
        const b2Transform& bodyXf = f->GetBody()->GetTransform();
        const int children = s->GetChildCount();
        // A chain of tile outlines has many segments: skip those nowhere near the circle before
        // the exact test, comparing in the body's own frame (a circle looks the same turned).
        const b2ChainShape* chain = s->GetType() == b2Shape::e_chain ? static_cast<const b2ChainShape*>(s) : nullptr;
        b2Vec2 local{0, 0};
        float reach = 0;
        if (chain) {
            local = b2MulT(bodyXf, xf.p);
            reach = circle.m_radius + chain->m_radius + kSlack;
        }
        for (int i = 0; i < children; ++i) {
            if (chain) {
                const b2Vec2 a = chain->m_vertices[i], b = chain->m_vertices[i + 1];
                if (std::max(a.x, b.x) < local.x - reach || std::min(a.x, b.x) > local.x + reach ||
                    std::max(a.y, b.y) < local.y - reach || std::min(a.y, b.y) > local.y + reach)
                    continue;
            }
            if (b2TestOverlap(&circle, 0, s, i, xf, bodyXf)) {
                if (!all) {
                    first = c;
                    return false;
                }
                if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
                return true;
            }
        }
        return true;
    }
};

// What b2World::RayCast does, the same tree walk in the same order with the same arithmetic,
// with the callback called directly instead of through two virtual calls per fixture.
template <class Callback>
void WorldRayCast(const b2World& world, Callback& callback, b2Vec2 point1, b2Vec2 point2) {
    struct Walk {
        const b2BroadPhase* broadPhase;
        Callback* callback;
        float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
            auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            b2Fixture* fixture = proxy->fixture;
            b2RayCastOutput output;
            if (!fixture->RayCast(&output, input, proxy->childIndex)) return input.maxFraction;
            const float fraction = output.fraction;
            const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
            return callback->ReportFixture(fixture, point, output.normal, fraction);
        }
    };
    const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
    Walk walk{&broadPhase, &callback};
    b2RayCastInput input;
    input.maxFraction = 1.0f;
    input.p1 = point1;
    input.p2 = point2;
    broadPhase.RayCast(&walk, input);
}

class RayQuery final : public b2RayCastCallback {
public:
    LayerMask mask;
    RaycastHit2D hit;
    float best = 2;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Collider2D* c = ColliderHere(f);
        if (!c || !mask.Contains(c->gameObject()->layer)) return -1;
        if (fraction < best) {
            best = fraction;
            hit.collider = c;
            hit.point = V(point);
            hit.normal = V(normal);
        }
        return fraction;
    }
};
}  // namespace

namespace {
// Colliders overlapping the circle in the order the world reports them; with `all` false the
// query stops at the first.
void OverlapCircleQuery(b2World& world, OverlapQuery& q, Vec2 centre, float radius, LayerMask mask) {
    q.circle.m_radius = radius;
    q.xf.Set(B(centre), 0);
    q.mask = mask;
    b2AABB box;
    box.lowerBound = B(centre - Vec2{radius, radius});
    box.upperBound = B(centre + Vec2{radius, radius});
    // What b2World::QueryAABB does, the same tree walk in the same order, with the callback
    // called directly instead of through two virtual calls per fixture.
    struct Walk {
        const b2BroadPhase* broadPhase;
        OverlapQuery* query;
        bool QueryCallback(int32 proxyId) {
            auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            return query->ReportFixture(proxy->fixture);
        }
    };
    const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
    Walk walk{&broadPhase, &q};
    broadPhase.Query(&walk, box);
}
}  // namespace

std::vector<Collider2D*> Physics::OverlapCircleAll(Vec2 centre, float radius, LayerMask mask) {
    OverlapQuery q;
    q.all = true;
    OverlapCircleQuery(*world_, q, centre, radius, mask);
    return q.found;
}

bool Physics::OverlapsSolid(Vec2 centre, float radius, LayerMask mask) {
    OverlapQuery q;
    q.solidOnly = true;
    OverlapCircleQuery(*world_, q, centre, radius, mask);
    return q.first != nullptr;
}

Collider2D* Physics::OverlapCircle(Vec2 centre, float radius, LayerMask mask) {
    LastOverlap& last = lastOverlap_;
    if (last.version == worldVersion_ && last.centre == centre && last.radius == radius && last.mask.bits == mask.bits)
        return last.found;
    OverlapQuery q;
    q.all = false;
    OverlapCircleQuery(*world_, q, centre, radius, mask);
    last = {worldVersion_, centre, radius, mask, q.first};
    return q.first;
}

namespace {
// Room around the gathered box, so a circle wandering a little off its way is still inside it.
constexpr float kProbeRoom = 0.5f;
// Slack on a piece's bounds, well above the overlap test's 10 * b2_epsilon: a piece whose bounds
// miss the circle's box by more cannot overlap it.
constexpr float kPieceSlack = 1e-3f;

b2AABB CircleBox(Vec2 centre, float radius) {
    b2AABB box;
    box.lowerBound = B(centre - Vec2{radius, radius});
    box.upperBound = B(centre + Vec2{radius, radius});
    return box;
}

bool Inside(const b2AABB& inner, const b2AABB& outer) {
    return inner.lowerBound.x >= outer.lowerBound.x && inner.lowerBound.y >= outer.lowerBound.y &&
           inner.upperBound.x <= outer.upperBound.x && inner.upperBound.y <= outer.upperBound.y;
}
}  // namespace

void SolidProbe::Gather(Physics& ph, const b2AABB& circle, Vec2 ahead) {
    ++gathers_;
    pieces_.clear();
    b2AABB box = circle;
    box.lowerBound = b2Min(circle.lowerBound, circle.lowerBound + B(ahead)) - b2Vec2(kProbeRoom, kProbeRoom);
    box.upperBound = b2Max(circle.upperBound, circle.upperBound + B(ahead)) + b2Vec2(kProbeRoom, kProbeRoom);
    box_ = box;
    // Every shape child the world's query could look at for a circle inside the box: triggers
    // too, since the flag is read at each ask as the world reads it.
    struct Walk {
        const b2BroadPhase* broadPhase;
        SolidProbe* probe;
        b2AABB box;
        bool QueryCallback(int32 proxyId) {
            auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            b2Fixture* f = proxy->fixture;
            Collider2D* c = ColliderHere(f);
            if (!c || !probe->mask_.Contains(c->gameObject()->layer)) return true;
            b2AABB bounds;
            f->GetShape()->ComputeAABB(&bounds, f->GetBody()->GetTransform(), proxy->childIndex);
            bounds.lowerBound -= b2Vec2(kPieceSlack, kPieceSlack);
            bounds.upperBound += b2Vec2(kPieceSlack, kPieceSlack);
            if (b2TestOverlap(bounds, box)) probe->pieces_.push_back({c, f, proxy->childIndex, bounds});
            return true;
        }
    };
    const b2BroadPhase& broadPhase = ph.world().GetContactManager().m_broadPhase;
    Walk walk{&broadPhase, this, box};
    broadPhase.Query(&walk, box);
}

Collider2D* SolidProbe::Find(Physics& ph, Vec2 centre, float radius, LayerMask mask, Vec2 ahead) {
    const b2AABB circleBox = CircleBox(centre, radius);
    const uint64_t version = ph.solidVersion(mask);
    if (!gathered_ || version != version_ || radius != radius_ || mask.bits != mask_.bits || !Inside(circleBox, box_)) {
        gathered_ = true;
        version_ = version;
        radius_ = radius;
        mask_ = mask;
        Gather(ph, circleBox, ahead);
    }
    // The world's test, on the pieces near the circle.
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf;
    xf.Set(B(centre), 0);
    for (const Piece& piece : pieces_) {
        if (!b2TestOverlap(piece.bounds, circleBox)) continue;
        if ((!triggersCount_ && piece.collider->isTrigger) || !mask.Contains(piece.collider->gameObject()->layer))
            continue;
        if (b2TestOverlap(&circle, 0, piece.fixture->GetShape(), piece.child, xf, piece.fixture->GetBody()->GetTransform()))
            return piece.collider;
    }
    return nullptr;
}

RaycastHit2D Physics::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    RayQuery q;
    q.mask = mask;
    Vec2 d = direction.Normalized();
    if (distance <= 0 || (d.x == 0 && d.y == 0)) return {};
    WorldRayCast(*world_, q, B(origin), B(origin + d * distance));
    if (q.hit.collider) q.hit.distance = q.best * distance;
    return q.hit;
}

bool Physics::RayHits(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    struct AnyHit final : b2RayCastCallback {
        LayerMask mask;
        bool hit = false;
        float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
            Collider2D* c = ColliderHere(f);
            if (!c || !mask.Contains(c->gameObject()->layer)) return -1;
            hit = true;
            return 0;  // one is enough
        }
    } q;
    q.mask = mask;
    Vec2 d = direction.Normalized();
    if (distance <= 0 || (d.x == 0 && d.y == 0)) return false;
    WorldRayCast(*world_, q, B(origin), B(origin + d * distance));
    return q.hit;
}

bool Physics::IsTouchingLayers(const Collider2D* c, LayerMask mask) {
    for (b2Fixture* f : c->fixtures_) {
        for (b2ContactEdge* ce = f->GetBody()->GetContactList(); ce; ce = ce->next) {
            b2Contact* k = ce->contact;
            if (!k->IsTouching()) continue;
            b2Fixture* other = nullptr;
            if (k->GetFixtureA() == f)
                other = k->GetFixtureB();
            else if (k->GetFixtureB() == f)
                other = k->GetFixtureA();
            if (!other) continue;
            Collider2D* oc = ColliderHere(other);
            if (oc && mask.Contains(oc->gameObject()->layer)) return true;
        }
    }
    return false;
}

}  // namespace engine
