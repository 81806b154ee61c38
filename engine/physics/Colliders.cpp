// Colliders: the shapes an object gives its body (or a static body of its own when it has none).
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/media/Tilemap.h"
#include "engine/physics/PhysicsDetail.h"

namespace engine {

using namespace physics_detail;

namespace {
// Box2D aborts on a polygon it cannot make: fewer than three points once those closer than half
// its slop are welded, or all of them on one line. Such a shape (a box of no width, a scale of
// zero, a flat outline) has no area to collide with, so none is made: true when it has some.
bool HasArea(const b2Vec2* v, int n) {
    constexpr float weld = 0.25f * b2_linearSlop * b2_linearSlop;
    std::vector<b2Vec2> kept;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return false;
        bool apart = true;
        for (const b2Vec2& k : kept) apart = apart && b2DistanceSquared(v[i], k) >= weld;
        if (apart) kept.push_back(v[i]);
    }
    // Some three of them must span a triangle of real size.
    const float least = b2_linearSlop * b2_linearSlop;
    for (size_t a = 0; a < kept.size(); ++a)
        for (size_t b = a + 1; b < kept.size(); ++b)
            for (size_t c = b + 1; c < kept.size(); ++c)
                if (std::abs(b2Cross(kept[b] - kept[a], kept[c] - kept[a])) * 0.5f > least) return true;
    return false;
}
}  // namespace

Collider2D::~Collider2D() {
    // A collider whose content failed to load is destroyed before it was ever attached.
    if (Engine::Exists() && gameObject()) Detach();
}

void Collider2D::OnEnable() { Attach(); }
void Collider2D::OnDisable() { Detach(); }
void Collider2D::OnDestroy() { Detach(); }

void Collider2D::Attach() {
    Detach();
    Physics& ph = engine().physics();
    Rigidbody2D* rb = gameObject()->GetComponentInParent<Rigidbody2D>();
    b2Body* body = nullptr;
    Affine toBody;
    if (rb && rb->alive()) {
        rb_ = Ref<Rigidbody2D>(rb);
        body = rb->EnsureBody();
        if (rb->gameObject() != gameObject())
            toBody = rb->transform().WorldMatrix().Inverse() * transform().WorldMatrix();
        else
            toBody = Affine::TRS({}, 0, transform().lossyScale());
    } else {
        rb_.reset();
        b2BodyDef def;
        def.type = b2_staticBody;
        Vec3 p = transform().position();
        def.position = {p.x, p.y};
        def.angle = transform().rotation() * kDeg;
        ownBody_ = ph.world().CreateBody(&def);
        lastPos_ = {p.x, p.y};
        lastRot_ = transform().rotation();
        syncStamp_ = kNoStamp;
        body = ownBody_;
        toBody = Affine::TRS({}, 0, transform().lossyScale());
    }
    AddShapes(body, toBody);
    if (rb_) rb_->ApplyMass();
    ph.AddCollider(this);
}

void Collider2D::Detach() {
    if (!Engine::Exists()) return;
    Physics& ph = engine().physics();
    if (ownBody_) {
        ph.world().DestroyBody(ownBody_);
        ownBody_ = nullptr;
    } else if (Rigidbody2D* rb = rb_.get(); rb && rb->body()) {
        for (b2Fixture* f : fixtures_) rb->body()->DestroyFixture(f);
        rb->ApplyMass();
    }
    fixtures_.clear();
    rb_.reset();
    ph.RemoveCollider(this);
}

void Collider2D::Rebuild() {
    if (!fixtures_.empty() || ownBody_) Attach();
}

b2Fixture* Collider2D::AddFixture(b2Body* body, const b2Shape& shape) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = isTrigger;
    fd.friction = friction;
    fd.restitution = bounciness;
    fd.density = density;
    fd.filter = engine().physics().FilterFor(gameObject()->layer);
    fd.userData.pointer = Pack(*this);
    b2Fixture* f = body->CreateFixture(&fd);
    fixtures_.push_back(f);
    return f;
}

bool Collider2D::Bounds(Vec2& mn, Vec2& mx) const {
    bool any = false;
    for (b2Fixture* f : fixtures_) {
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
            if (f->GetShape()->GetType() != b2Shape::e_circle) {
                // Polygons, edges and chains carry a skin; report the shape itself.
                float r = f->GetShape()->m_radius;
                box.lowerBound += b2Vec2(r, r);
                box.upperBound -= b2Vec2(r, r);
            }
            if (!any) {
                mn = V(box.lowerBound);
                mx = V(box.upperBound);
                any = true;
            } else {
                mn = {std::min(mn.x, box.lowerBound.x), std::min(mn.y, box.lowerBound.y)};
                mx = {std::max(mx.x, box.upperBound.x), std::max(mx.y, box.upperBound.y)};
            }
        }
    }
    return any;
}

bool Collider2D::IsTouchingLayers(LayerMask mask) { return engine().physics().IsTouchingLayers(this, mask); }

void BoxCollider2D::Describe(TypeBuilder<BoxCollider2D>& b) {
    b.Field("size", &BoxCollider2D::size)
        .Field("offset", &BoxCollider2D::offset)
        .Field("isTrigger", &BoxCollider2D::isTrigger)
        .Field("friction", &BoxCollider2D::friction)
        .Field("density", &BoxCollider2D::density);
}

void BoxCollider2D::AddShapes(b2Body* body, const Affine& m) {
    b2PolygonShape s;
    b2Vec2 v[4];
    Vec2 h = size * 0.5f;
    Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    // A mirrored transform reverses the winding; Box2D wants counter-clockwise.
    bool flip = (m.a * m.d - m.b * m.c) < 0;
    for (int i = 0; i < 4; ++i) {
        Vec3 p = m.Apply(Vec3(corners[flip ? 3 - i : i] + offset));
        v[i] = {p.x, p.y};
    }
    if (!HasArea(v, 4)) return;
    s.Set(v, 4);
    AddFixture(body, s);
}

void CircleCollider2D::Describe(TypeBuilder<CircleCollider2D>& b) {
    b.Field("radius", &CircleCollider2D::radius)
        .Field("offset", &CircleCollider2D::offset)
        .Field("isTrigger", &CircleCollider2D::isTrigger)
        .Field("friction", &CircleCollider2D::friction)
        .Field("density", &CircleCollider2D::density);
}

void CircleCollider2D::AddShapes(b2Body* body, const Affine& m) {
    b2CircleShape s;
    Vec3 c = m.Apply(Vec3(offset));
    s.m_p = {c.x, c.y};
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    s.m_radius = radius * std::max(sx, sy);
    AddFixture(body, s);
}

void PolygonCollider2D::Describe(TypeBuilder<PolygonCollider2D>& b) {
    b.Field("points", &PolygonCollider2D::points)
        .Field("offset", &PolygonCollider2D::offset)
        .Field("isTrigger", &PolygonCollider2D::isTrigger)
        .Field("friction", &PolygonCollider2D::friction);
}

void PolygonCollider2D::AddShapes(b2Body* body, const Affine& m) {
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices) return;
    std::vector<b2Vec2> v;
    for (Vec2 p : points) {
        Vec3 q = m.Apply(Vec3(p + offset));
        v.push_back({q.x, q.y});
    }
    if (!HasArea(v.data(), static_cast<int>(v.size()))) return;
    b2PolygonShape s;
    s.Set(v.data(), static_cast<int>(v.size()));
    AddFixture(body, s);
}

void EdgeCollider2D::Describe(TypeBuilder<EdgeCollider2D>& b) {
    b.Field("points", &EdgeCollider2D::points)
        .Field("loop", &EdgeCollider2D::loop)
        .Field("offset", &EdgeCollider2D::offset)
        .Field("isTrigger", &EdgeCollider2D::isTrigger)
        .Field("friction", &EdgeCollider2D::friction);
}

void EdgeCollider2D::AddShapes(b2Body* body, const Affine& m) {
    std::vector<b2Vec2> v;
    for (Vec2 p : points) {
        Vec3 q = m.Apply(Vec3(p + offset));
        v.push_back({q.x, q.y});
    }
    if (v.size() < 2) return;
    // Two-sided segments: a body may meet the edge from either side.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        b2EdgeShape e;
        e.SetTwoSided(v[i], v[i + 1]);
        AddFixture(body, e);
    }
    if (loop && v.size() > 2) {
        b2EdgeShape e;
        e.SetTwoSided(v.back(), v.front());
        AddFixture(body, e);
    }
}

void TilemapCollider2D::Describe(TypeBuilder<TilemapCollider2D>& b) {
    b.Field("isTrigger", &TilemapCollider2D::isTrigger).Field("friction", &TilemapCollider2D::friction);
}

void TilemapCollider2D::AddShapes(b2Body* body, const Affine& m) {
    Tilemap* map = gameObject()->GetComponent<Tilemap>();
    if (!map) return;
    for (auto& loop : Outline(map->rows)) {
        std::vector<b2Vec2> v;
        for (Vec2 p : loop) {
            Vec3 q = m.Apply(Vec3(p * map->cellSize));
            v.push_back({q.x, q.y});
        }
        // Box2D aborts on a loop whose neighbouring points lie within its slop (cells or a
        // scale too small): such an outline has nothing to meet and is left out.
        bool apart = v.size() >= 3;
        for (size_t i = 0; apart && i < v.size(); ++i)
            apart = std::isfinite(v[i].x) && std::isfinite(v[i].y) &&
                    b2DistanceSquared(v[i], v[(i + 1) % v.size()]) > b2_linearSlop * b2_linearSlop;
        if (!apart) continue;
        b2ChainShape chain;
        chain.CreateLoop(v.data(), static_cast<int>(v.size()));
        AddFixture(body, chain);
    }
}

}  // namespace engine
