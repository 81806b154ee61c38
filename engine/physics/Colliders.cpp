// Colliders: the shapes an object gives its body (or a static body of its own when it has none).
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/media/Tilemap.h"
#include "engine/physics/PhysicsDetail.h"

namespace engine {

using namespace physics_detail;

namespace {

// Whether Box2D can make a polygon of these points: its hull, after welding points closer than
// half the linear slop, must have three corners and an area above its epsilon. Box2D asserts on
// anything less (a box of zero size, a collapsed scale, points on one line), so such a shape is
// left out instead.
bool UsablePolygon(const b2Vec2* v, int n) {
    std::vector<b2Vec2> ps;
    // Squared distances are compared, so half the slop becomes a quarter of its square: with a
    // slop of 0.005, points nearer than 0.0025 count as one.
    const float weld = 0.25f * b2_linearSlop * b2_linearSlop;
    for (int i = 0; i < n; ++i) {
        // Rejected before the sort, whose comparison has no consistent order once a NaN is among
        // the points.
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return false;
        bool unique = true;
        for (const b2Vec2& q : ps) unique = unique && b2DistanceSquared(v[i], q) >= weld;
        if (unique) ps.push_back(v[i]);
    }
    if (ps.size() < 3) return false;
    // Twice the hull's area, from the monotone chain.
    std::sort(ps.begin(), ps.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // The lower and upper chains share this array; together they never need more than twice the
    // number of points.
    std::vector<b2Vec2> hull(2 * ps.size());
    size_t k = 0;
    // Positive for a left turn. The loops below also drop a corner when this is zero, so points on
    // one line do not survive as corners.
    auto cross = [](b2Vec2 o, b2Vec2 a, b2Vec2 b) { return b2Cross(a - o, b - o); };
    for (size_t i = 0; i < ps.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], ps[i]) <= 0) --k;
        hull[k++] = ps[i];
    }
    // The upper chain runs back from the point before the last, which already ends the lower
    // chain. `t` stops the pops from eating into the lower chain.
    for (size_t i = ps.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], ps[i - 1]) <= 0) --k;
        hull[k++] = ps[i - 1];
    }
    if (k < 4) return false;  // the first corner closes the chain, so three corners make k 4
    float area2 = 0;
    // The shoelace sum; the repeated first corner supplies the closing term. A unit square gives
    // 2.
    for (size_t i = 0; i + 1 < k; ++i) area2 += b2Cross(hull[i], hull[i + 1]);
    return area2 > 100.f * b2_epsilon;
}

// Whether Box2D takes these points as a loop: three or more, each far enough from the next.
bool UsableLoop(const std::vector<b2Vec2>& v) {
    if (v.size() < 3) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        const b2Vec2& a = v[i];
        // The remainder pairs the last point with the first, since CreateLoop adds that closing
        // segment too: of four points, 3 is checked against 0.
        const b2Vec2& b = v[(i + 1) % v.size()];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop)
            return false;
    }
    return true;
}

}  // namespace

Collider2D::~Collider2D() {
    // A collider whose content failed to load is destroyed before it was ever attached.
    if (Engine::Exists() && gameObject()) Detach();
}

// Disabling and then destroying runs Detach twice. That is harmless to the bodies: the first run
// empties ownBody_, rb_ and fixtures_, so nothing is destroyed again.
void Collider2D::OnEnable() { Attach(); }
void Collider2D::OnDisable() { Detach(); }
void Collider2D::OnDestroy() { Detach(); }

// Builds the shapes on a rigid body found on this object or above it, or else on a static body
// owned by the collider. Detaching first lets it be called again after a change without doubling
// fixtures.
void Collider2D::Attach() {
    Detach();
    Physics& ph = engine().physics();
    Rigidbody2D* rb = gameObject()->GetComponentInParent<Rigidbody2D>();
    b2Body* body = nullptr;
    Affine toBody;
    if (rb && rb->alive()) {
        rb_ = Ref<Rigidbody2D>(rb);
        body = rb->EnsureBody();
        // `toBody` carries points from this object's space into the body's. On a child object that
        // means up to world space and down through the inverse of the body's object; on the same
        // object only the scale is left to apply.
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
        // Position and angle are already in the body definition, so only the scale goes into the
        // points; adding them here would apply them twice.
        toBody = Affine::TRS({}, 0, transform().lossyScale());
    }
    AddShapes(body, toBody);
    // Box2D works out a body's mass again as fixtures come and go, so this follows the complete
    // set of shapes.
    if (rb_) rb_->ApplyMass();
    ph.AddCollider(this);
    // Remembered because the object's layer may change while attached, and Detach must still
    // report the old one.
    attachedLayers_ = LayerBit(gameObject()->layer);
    ph.SolidChanged(attachedLayers_);
}

void Collider2D::Detach() {
    if (!Engine::Exists()) return;
    Physics& ph = engine().physics();
    // Destroying a body also frees its fixtures, so they must not be destroyed one by one here. A
    // rigid body lives on, so there only this collider's fixtures are taken off; if its body is
    // already gone, so are they.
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
    // Covers both the layer at attach time and the present one: an object moved from layer 3 to 5
    // reports both.
    ph.SolidChanged(attachedLayers_ | LayerBit(gameObject()->layer));
    attachedLayers_ = 0;
}

void Collider2D::Rebuild() {
    // A disabled collider has neither fixtures nor a body of its own, so a changed setting does
    // not switch it on.
    if (!fixtures_.empty() || ownBody_) Attach();
}

// CreateFixture clones the shape, so callers may pass one from the stack. The settings are read
// from the members at the moment of the call, which TilemapCollider2D relies on to give its strips
// another friction.
b2Fixture* Collider2D::AddFixture(b2Body* body, const b2Shape& shape) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = isTrigger;
    fd.friction = friction;
    fd.restitution = bounciness;
    fd.density = density;
    fd.filter = engine().physics().FilterFor(gameObject()->layer);
    // Leads from a Box2D fixture back to the collider that made it.
    fd.userData.pointer = Pack(*this);
    b2Fixture* f = body->CreateFixture(&fd);
    fixtures_.push_back(f);
    return f;
}

// World-space box around all fixtures. With no fixtures it returns false and leaves `mn` and `mx`
// untouched.
bool Collider2D::Bounds(Vec2& mn, Vec2& mx) const {
    bool any = false;
    for (b2Fixture* f : fixtures_) {
        // A chain has one child per segment, and ComputeAABB measures one child at a time.
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB box;
            // Computed from the shape and the body's present transform, not taken from the broad
            // phase, whose boxes are enlarged.
            f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
            if (f->GetShape()->GetType() != b2Shape::e_circle) {
                // Polygons, edges and chains carry a skin; report the shape itself.
                float r = f->GetShape()->m_radius;
                // With a skin of 0.01 a box 1 wide measures 1.02; moving both sides in gives 1
                // again. A circle is left alone because its m_radius is its real size.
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

namespace {
// What the physics library takes: friction and density are never negative (a negative friction
// mixes into a NaN), and nothing is beyond reason.
constexpr float kMaxFriction = 100.f;
constexpr float kMaxDensity = 1e6f;
constexpr float kMaxWorldSize = 1e5f;
constexpr size_t kMaxEdgePoints = 4096;  // each segment is a fixture
}  // namespace

void BoxCollider2D::Describe(TypeBuilder<BoxCollider2D>& b) {
    b.Field("size", &BoxCollider2D::size)
        .Field("offset", &BoxCollider2D::offset)
        .Field("isTrigger", &BoxCollider2D::isTrigger)
        .FieldIn("friction", &BoxCollider2D::friction, 0.f, kMaxFriction)
        .FieldIn("density", &BoxCollider2D::density, 0.f, kMaxDensity);
}

void BoxCollider2D::AddShapes(b2Body* body, const Affine& m) {
    b2PolygonShape s;
    b2Vec2 v[4];
    // Half the size each way from the centre: size (2, 1) gives corners at x -1 and 1, y -0.5 and
    // 0.5.
    Vec2 h = size * 0.5f;
    Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    // A mirrored transform reverses the winding; Box2D wants counter-clockwise.
    bool flip = (m.a * m.d - m.b * m.c) < 0;
    for (int i = 0; i < 4; ++i) {
        // The offset is added before the matrix, so it scales with the object: offset 1 at scale 2
        // ends up 2 away.
        Vec3 p = m.Apply(Vec3(corners[flip ? 3 - i : i] + offset));
        v[i] = {p.x, p.y};
    }
    // A collider left without a shape is still registered by Attach; it just touches nothing.
    if (!UsablePolygon(v, 4)) return;
    s.Set(v, 4);
    AddFixture(body, s);
}

void CircleCollider2D::Describe(TypeBuilder<CircleCollider2D>& b) {
    b.Field("radius", &CircleCollider2D::radius)
        .Field("offset", &CircleCollider2D::offset)
        .Field("isTrigger", &CircleCollider2D::isTrigger)
        .FieldIn("friction", &CircleCollider2D::friction, 0.f, kMaxFriction)
        .FieldIn("density", &CircleCollider2D::density, 0.f, kMaxDensity);
}

void CircleCollider2D::AddShapes(b2Body* body, const Affine& m) {
    b2CircleShape s;
    Vec3 c = m.Apply(Vec3(offset));
    s.m_p = {c.x, c.y};
    // The lengths of the two transformed axes, which rotation and mirroring do not change. Box2D
    // has no ellipse, so the larger one counts: radius 0.5 at scales 2 and 3 gives 1.5.
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    s.m_radius = radius * std::max(sx, sy);
    AddFixture(body, s);
}

void PolygonCollider2D::Describe(TypeBuilder<PolygonCollider2D>& b) {
    b.Field("points", &PolygonCollider2D::points)
        .Field("offset", &PolygonCollider2D::offset)
        .Field("isTrigger", &PolygonCollider2D::isTrigger)
        .FieldIn("friction", &PolygonCollider2D::friction, 0.f, kMaxFriction);
}

void PolygonCollider2D::AddShapes(b2Body* body, const Affine& m) {
    // Box2D asserts outside this range. A polygon with too many points gets no shape at all rather
    // than a shortened one.
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices) return;
    std::vector<b2Vec2> v;
    for (Vec2 p : points) {
        Vec3 q = m.Apply(Vec3(p + offset));
        v.push_back({q.x, q.y});
    }
    if (!UsablePolygon(v.data(), static_cast<int>(v.size()))) return;
    b2PolygonShape s;
    // Set builds the convex hull, so a dent in the outline is filled in.
    s.Set(v.data(), static_cast<int>(v.size()));
    AddFixture(body, s);
}

void EdgeCollider2D::Describe(TypeBuilder<EdgeCollider2D>& b) {
    b.FieldList("points", &EdgeCollider2D::points, kMaxEdgePoints)
        .Field("loop", &EdgeCollider2D::loop)
        .Field("offset", &EdgeCollider2D::offset)
        .Field("isTrigger", &EdgeCollider2D::isTrigger)
        .FieldIn("friction", &EdgeCollider2D::friction, 0.f, kMaxFriction);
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
    // Two points already share their only segment, and closing them would double it. Four points
    // give three segments, or four with `loop`.
    if (loop && v.size() > 2) {
        b2EdgeShape e;
        e.SetTwoSided(v.back(), v.front());
        AddFixture(body, e);
    }
}

void TilemapCollider2D::Describe(TypeBuilder<TilemapCollider2D>& b) {
    b.Field("isTrigger", &TilemapCollider2D::isTrigger)
        .FieldIn("friction", &TilemapCollider2D::friction, 0.f, kMaxFriction)
        .Field("strips", &TilemapCollider2D::strips)
        .FieldIn("stripFriction", &TilemapCollider2D::stripFriction, 0.f, kMaxFriction)
        .FieldIn("stripInset", &TilemapCollider2D::stripInset, 0.f, kMaxWorldSize)
        .FieldIn("stripLift", &TilemapCollider2D::stripLift, -kMaxWorldSize, kMaxWorldSize);
}

void TilemapCollider2D::AddShapes(b2Body* body, const Affine& m) {
    Tilemap* map = gameObject()->GetComponent<Tilemap>();
    if (!map) return;
    // Grid corners to body space: with cellSize 0.5 and origin (1, 0), corner (3, 2) becomes (2.5,
    // 1) before the matrix is applied.
    auto place = [&](Vec2 cell) {
        Vec3 q = m.Apply(Vec3(cell * map->cellSize + map->origin));
        return b2Vec2{q.x, q.y};
    };
    for (auto& loop : Outline(map->rows)) {
        std::vector<b2Vec2> v;
        for (Vec2 p : loop) v.push_back(place(p));
        // Drops only this loop; the rest of the map keeps its collision.
        if (!UsableLoop(v)) continue;
        b2ChainShape chain;
        chain.CreateLoop(v.data(), static_cast<int>(v.size()));
        AddFixture(body, chain);
    }
    int side = strips == "top" ? 1 : strips == "bottom" ? -1 : 0;
    // Also guards the divisions below against a cell size of zero.
    if (side == 0 || map->cellSize <= 0) return;
    // Converted to cells because `place` multiplies by cellSize again: an inset of 0.1 with cells
    // of 0.5 is 0.2 cells. The sign makes a positive lift move a strip away from its tile, up for
    // "top" and down for "bottom".
    float inset = stripInset / map->cellSize, lift = side * stripLift / map->cellSize;
    float ownFriction = friction;
    // AddFixture reads this member, so it is swapped while the strips are made. Do not return
    // before it is put back below, or the next rebuild would give the outline the strips'
    // friction.
    friction = stripFriction;
    for (auto [from, to] : StripRuns(map->rows, side)) {
        // The inset comes off both ends, so a run this short would vanish or turn round: one cell
        // with an inset of 0.5 leaves nothing.
        if (to.x - from.x <= 2 * inset) continue;
        b2EdgeShape e;
        e.SetTwoSided(place({from.x + inset, from.y + lift}), place({to.x - inset, to.y + lift}));
        AddFixture(body, e);
    }
    friction = ownFriction;
}

}  // namespace engine
