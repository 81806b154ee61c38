/*
 * Runs the Box2D world and carries its results back to transforms and component callbacks. Each
 * Step pushes poses changed by game code and requested moves into the bodies, advances the world,
 * then copies moved bodies back; contacts noted on the way wait in pending_ until DispatchContacts
 * is called. A Rigidbody2D owns a body, while a Collider2D adds fixtures to it or to a static body
 * of its own, and both register with Physics so the sync passes reach them. Fixtures carry a
 * packed handle, through which contacts and queries find the collider. Both sync passes share
 * lastPos_, lastRot_ and syncStamp_, the last pose known to both sides.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/data/Log.h"
#include "engine/media/Tilemap.h"

namespace engine {

namespace {
// Transforms use degrees and Box2D radians: multiply by this on the way in, divide on the way out.
constexpr float kDeg = 3.14159265358979f / 180.f;
b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
Vec2 V(b2Vec2 v) { return {v.x, v.y}; }

// Fixture user data carries the collider's handle.
Handle HandleOf(b2Fixture* f) {
    // Undoes Pack: the index is in the low 32 bits and the generation in the high 32, so index 5
    // of generation 2 travels as 0x200000005. This layout needs a 64-bit pointer field.
    uintptr_t p = f->GetUserData().pointer;
    Handle h;
    h.index = static_cast<uint32_t>(p & 0xffffffffu);
    h.gen = static_cast<uint32_t>(p >> 32);
    return h;
}
uintptr_t Pack(Handle h) { return (static_cast<uintptr_t>(h.gen) << 32) | h.index; }

// Gives null when the handle finds nothing or finds something that is not a collider, so callers
// test the result before using it.
Collider2D* ColliderOf(Handle h) { return dynamic_cast<Collider2D*>(HandleTable::Get().Find(h)); }

// The latest transform change along an object's parent chain (see Transform::version).
uint64_t ChainStamp(const GameObject* o) {
    uint64_t s = 0;
    // Moving a parent changes a child's world pose without touching the child's own version, hence
    // the walk to the root. Versions 5 and 9 along the chain give 9.
    for (; o; o = o->parent()) s = std::max(s, o->transform().version());
    return s;
}
}  // namespace

// Box2D calls this in the middle of a step, while the world is locked against adding or removing
// bodies. It therefore calls no game code and only queues what DispatchContacts will need.
class Physics::Listener : public b2ContactListener {
public:
    explicit Listener(Physics& p) : p_(p) {}
    void BeginContact(b2Contact* c) override { Record(c, true); }
    void EndContact(b2Contact* c) override { Record(c, false); }

private:
    void Record(b2Contact* c, bool begin) {
        ContactEvent e;
        // Colliders are stored as handles, since one may be destroyed between this moment and the
        // dispatch.
        e.a = HandleOf(c->GetFixtureA());
        e.b = HandleOf(c->GetFixtureB());
        e.sensor = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        e.begin = begin;
        // Velocities are copied now because the solver and later handlers may change them before
        // the event is delivered.
        e.velA = V(c->GetFixtureA()->GetBody()->GetLinearVelocity());
        e.velB = V(c->GetFixtureB()->GetBody()->GetLinearVelocity());
        // Sensor contacts have no manifold and ended ones no longer have points, so those events
        // keep the default normal and point.
        if (begin && !e.sensor) {
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            e.normal = V(wm.normal);
            int n = c->GetManifold()->pointCount;
            for (int i = 0; i < n; ++i) e.points.push_back(V(wm.points[i]));
            // The single point is simply the first of the list, for handlers that need only one.
            if (n > 0) e.point = e.points[0];
        }
        p_.pending_.push_back(std::move(e));
    }
    Physics& p_;
};

Physics::Physics(Engine& e) : engine_(e) {
    world_ = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    listener_ = std::make_unique<Listener>(*this);
    world_->SetContactListener(listener_.get());
    b2BodyDef def;
    // A default body definition is static. This body has no fixtures, so nothing collides with it;
    // TargetJoint2D uses it as the fixed end of its joints.
    ground_ = world_->CreateBody(&def);
}

Physics::~Physics() {
    // Components may outlive us only during engine teardown; drop their pointers.
    for (auto* rb : bodies_) rb->body_ = nullptr;
    // The world frees every body and fixture itself, so the pointers are only forgotten here, not
    // destroyed one by one.
    for (auto* c : colliders_) {
        c->fixtures_.clear();
        c->ownBody_ = nullptr;
    }
    // The world must not keep a pointer to the listener while the members are being destroyed.
    world_->SetContactListener(nullptr);
}

Vec2 Physics::gravity() const { return V(world_->GetGravity()); }

void Physics::SetGravity(Vec2 g) {
    world_->SetGravity(B(g));
    // Sleeping bodies ignore a new gravity until woken.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

// Reads the project's "gravity" setting, which must be an array of exactly two numbers; anything
// else gives the ordinary downward pull. It only returns the value and does not apply it.
Vec2 Physics::DefaultGravity() {
    const Json& s = engine_.ProjectSettings();
    auto it = s.find("gravity");
    if (it != s.end() && it->is_array() && it->size() == 2) return {(*it)[0].get<float>(), (*it)[1].get<float>()};
    return {0, -9.81f};
}

// Gives the category and mask bits for a layer. The table of layer pairs is built on the first
// call and kept, so settings changed afterwards are not seen.
b2Filter Physics::FilterFor(int layer) {
    if (!matrixLoaded_) {
        matrixLoaded_ = true;
        // Every layer collides with every other until a pair in the settings says otherwise.
        for (auto& m : matrix_) m = 0xffffffffu;
        const Json& s = engine_.ProjectSettings();
        auto it = s.find("ignoreCollisions");
        if (it != s.end() && it->is_array())
            for (auto& pair : *it) {
                if (!pair.is_array() || pair.size() != 2) continue;
                int a = engine_.LayerIndex(pair[0].get<std::string>());
                int b = engine_.LayerIndex(pair[1].get<std::string>());
                // A pair naming a layer with a negative index is skipped, which also keeps the
                // index and the shift below in range.
                if (a < 0 || b < 0) continue;
                // Both directions are cleared so the table stays symmetric: for layers 2 and 5,
                // row 2 loses bit 5 and row 5 loses bit 2.
                matrix_[a] &= ~(1u << b);
                matrix_[b] &= ~(1u << a);
            }
    }
    b2Filter f;
    layer = std::clamp(layer, 0, 15);  // Box2D filters carry 16 bits
    // Layer 2 gets category 0x4. Two fixtures meet only if each one's mask contains the other's
    // category.
    f.categoryBits = static_cast<uint16_t>(1u << layer);
    f.maskBits = static_cast<uint16_t>(matrix_[layer] & 0xffffu);
    return f;
}

void Physics::AddBody(Rigidbody2D* rb) {
    // EnsureBody and Attach may register the same component again; the search keeps it in the list
    // once, so a sync never handles it twice.
    if (std::find(bodies_.begin(), bodies_.end(), rb) == bodies_.end()) bodies_.push_back(rb);
}
void Physics::RemoveBody(Rigidbody2D* rb) { bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end()); }
void Physics::AddCollider(Collider2D* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}
void Physics::RemoveCollider(Collider2D* c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

// Brings bodies up to date with the scene before the world moves, and turns MovePosition requests
// into velocities. Disabled bodies are passed over, and OnEnable places them when they return.
void Physics::SyncBeforeStep() {
    // Objects moved by game code since the last step are teleported. Only objects whose
    // transform chain changed since the last look need their world pose worked out.
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->body_ || !rb->body_->IsEnabled()) continue;
        // Unless the chain stamp has changed, the last known pose still holds and no world matrix
        // is needed.
        Vec2 p = rb->lastPos_;
        float r = rb->lastRot_;
        if (uint64_t stamp = ChainStamp(rb->gameObject()); stamp != rb->syncStamp_) {
            Transform& t = rb->transform();
            p = t.position().xy();
            r = t.rotation();
            // A new stamp does not prove a new pose, since a transform may be written with the
            // same values. Leaving the body alone then lets it go on sleeping.
            if (!(p == rb->lastPos_) || r != rb->lastRot_) {
                rb->body_->SetTransform(B(p), r * kDeg);
                rb->body_->SetAwake(true);
                rb->lastPos_ = p;
                rb->lastRot_ = r;
            }
            // Stored even when the pose was equal, so the same change is not examined again next
            // step.
            rb->syncStamp_ = stamp;
        }
        // The pose at the start of the step, taken after any teleport, so a teleport does not
        // count as motion during the step.
        rb->stepStartPos_ = p;
        rb->stepStartRot_ = r;
        if (rb->hasMove_) {
            rb->savedVelocity_ = rb->velocity();
            // The velocity that covers the distance in one fixed step: 0.1 units with a step of
            // 0.02 needs a speed of 5. The body lands on the target only if Step is given that
            // same step length and nothing stops it.
            Vec2 d = (rb->moveTarget_ - p) / Time::kFixedStep;
            rb->body_->SetLinearVelocity(B(d));
            rb->body_->SetAwake(true);
        }
    }
    for (Collider2D* c : colliders_) {
        // Colliders on a Rigidbody2D travel with its body; only those with a static body of their
        // own need moving here.
        if (!c->ownBody_) continue;
        uint64_t stamp = ChainStamp(c->gameObject());
        if (stamp == c->syncStamp_) continue;
        c->syncStamp_ = stamp;
        Transform& t = c->transform();
        Vec2 p = t.position().xy();
        float r = t.rotation();
        if (!(p == c->lastPos_) || r != c->lastRot_) {
            c->ownBody_->SetTransform(B(p), r * kDeg);
            c->lastPos_ = p;
            c->lastRot_ = r;
        }
    }
}

// Writes the solver's poses back to the transforms and ends the moves that SyncBeforeStep began.
void Physics::SyncAfterStep() {
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->body_ || !rb->body_->IsEnabled()) continue;
        if (rb->hasMove_) {
            rb->hasMove_ = false;
            // The borrowed velocity lasts one step. A kinematic body stops, while another gets
            // back the velocity it had before the move, dropping whatever the solver made of it
            // meanwhile.
            rb->body_->SetLinearVelocity(rb->type_ == BodyType::Kinematic ? b2Vec2(0, 0) : B(rb->savedVelocity_));
        }
        if (rb->body_->GetType() == b2_staticBody) continue;
        Vec2 p = V(rb->body_->GetPosition());
        float r = rb->body_->GetAngle() / kDeg;
        // Bodies at rest leave their transforms untouched, so nothing that watches transform
        // versions sees a change.
        if (p == rb->lastPos_ && r == rb->lastRot_) continue;
        Transform& t = rb->transform();
        Vec3 cur = t.position();
        // Box2D knows only x and y, so the depth is taken over from the transform.
        t.SetPosition({p.x, p.y, cur.z});
        if (!rb->freezeRotation_) t.SetRotation(r);
        // The pose is read back from the transform instead of taken from p, because passing
        // through parent transforms can round it. The comparison before the next step is exact and
        // would take the difference for a teleport.
        rb->lastPos_ = t.position().xy();
        rb->lastRot_ = t.rotation();
        // Taken after the writes above, so the engine's own update is not mistaken for a move by
        // game code.
        rb->syncStamp_ = ChainStamp(rb->gameObject());
    }
}

void Physics::Step(float dt) {
    SyncBeforeStep();
    // 8 velocity and 3 position iterations. Contacts found here are only queued; callbacks run
    // when DispatchContacts is called after the step.
    world_->Step(dt, 8, 3);
    SyncAfterStep();
}

// Delivers the queued contacts to the behaviours on both sides. Since the world is no longer
// stepping, handlers may create or destroy bodies.
void Physics::DispatchContacts() {
    // The queue is emptied before any handler runs. Destroying a touching fixture in a handler
    // queues its exit at once, and that event waits for the next call without disturbing this
    // loop.
    auto events = std::move(pending_);
    pending_.clear();
    auto send = [&](Collider2D* self, Collider2D* other, const ContactEvent& e, bool selfIsA) {
        if (!self || !other) return;
        GameObject* objs[2] = {self->gameObject(), nullptr};
        // A collider on a child object reports to the child and to the object holding the body.
        // When both are the same object, the second slot stays null and handlers run once.
        if (Rigidbody2D* rb = self->attachedRigidbody(); rb && rb->gameObject() != objs[0]) objs[1] = rb->gameObject();
        Collision2D col;
        // Trigger handlers receive just the other collider, so the collision record stays empty
        // for them.
        if (!e.sensor) {
            col.collider = other;
            col.gameObject = other->gameObject();
            col.rigidbody = other->attachedRigidbody();
            Vec2 vs = selfIsA ? e.velA : e.velB, vo = selfIsA ? e.velB : e.velA;
            // The other side's velocity as seen from this one: if this side moves at (2, 0) and
            // the other stands still, the result is (-2, 0).
            col.relativeVelocity = vo - vs;
            // The manifold normal runs from A to B; with the sign changed for A, both receivers
            // see it pointing from the other collider to themselves.
            col.normal = selfIsA ? e.normal * -1.f : e.normal;
            col.point = e.point;
            col.points = e.points;
        }
        for (GameObject* o : objs) {
            if (!o || o->destroyed()) continue;
            // Handlers can add components, which could move the list being walked, so the pointers
            // are copied first.
            auto comps = std::vector<Behaviour*>();
            for (auto& c : o->components()) comps.push_back(c.get());
            for (Behaviour* b : comps) {
                // Tested just before each call, since an earlier handler may have disabled or
                // destroyed this behaviour.
                if (!b->alive() || !b->isActiveAndEnabled()) continue;
                // The other side may have gone during an earlier handler.
                if (!other->alive()) return;
                if (e.sensor) {
                    if (e.begin)
                        engine_.RunHook(b, "OnTriggerEnter2D", [&] { b->OnTriggerEnter2D(other); });
                    else
                        engine_.RunHook(b, "OnTriggerExit2D", [&] { b->OnTriggerExit2D(other); });
                } else {
                    if (e.begin)
                        engine_.RunHook(b, "OnCollisionEnter2D", [&] { b->OnCollisionEnter2D(col); });
                    else
                        engine_.RunHook(b, "OnCollisionExit2D", [&] { b->OnCollisionExit2D(col); });
                }
            }
        }
    };
    // Entries first, then exits.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& e : events) {
            // The first pass takes entries and the second exits, so an object leaving one floor
            // tile and meeting the next in the same step hears of the new contact before losing
            // the old.
            if (e.begin != (pass == 0)) continue;
            Collider2D* a = ColliderOf(e.a);
            Collider2D* b = ColliderOf(e.b);
            if (!a || !b) continue;
            send(a, b, e, true);
            // The first send may have destroyed either collider. The lookup then gives null, and
            // send returns without calling anything.
            a = ColliderOf(e.a);
            b = ColliderOf(e.b);
            send(b, a, e, false);
        }
}

namespace {
// Receives the fixtures whose boxes meet the query box and tests each against the real circle.
// Returning true goes on with the search, false ends it.
class OverlapQuery : public b2QueryCallback {
public:
    // The circle stays centred on its own origin; xf moves it to the place being asked about.
    b2CircleShape circle;
    b2Transform xf;
    LayerMask mask;
    bool all = false;
    std::vector<Collider2D*> found;
    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = ColliderOf(HandleOf(f));
        if (!c || !mask.Contains(c->gameObject()->layer)) return true;
        const b2Shape* s = f->GetShape();
        // A chain is tested segment by segment, and one overlapping child is enough.
        for (int i = 0; i < s->GetChildCount(); ++i)
            if (b2TestOverlap(&circle, 0, s, i, xf, f->GetBody()->GetTransform())) {
                // A collider with several fixtures is listed only once.
                if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
                // With all set the search goes on for more colliders; otherwise the first match
                // ends it.
                return all;
            }
        return true;
    }
};

// Keeps the nearest hit of a ray. Box2D reports fixtures in no useful order, so every report is
// compared with the best so far.
class RayQuery : public b2RayCastCallback {
public:
    LayerMask mask;
    RaycastHit2D hit;
    // Fractions along the ray lie between 0 and 1, so the first accepted hit is bound to be nearer
    // than 2.
    float best = 2;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Collider2D* c = ColliderOf(HandleOf(f));
        // -1 tells Box2D to ignore this fixture and let the ray go on at its present length.
        if (!c || !mask.Contains(c->gameObject()->layer)) return -1;
        if (fraction < best) {
            best = fraction;
            hit.collider = c;
            hit.point = V(point);
            hit.normal = V(normal);
        }
        // Returning the fraction cuts the ray off at this hit, so fixtures farther away need not
        // be examined.
        return fraction;
    }
};
}  // namespace

std::vector<Collider2D*> Physics::OverlapCircleAll(Vec2 centre, float radius, LayerMask mask) {
    OverlapQuery q;
    q.all = true;
    q.circle.m_radius = radius;
    q.xf.Set(B(centre), 0);
    q.mask = mask;
    b2AABB box;
    // The box only picks candidates. With radius 1 around the origin, a tiny shape at (0.9, 0.9)
    // is inside the box but about 1.27 away, so the circle test rejects it.
    box.lowerBound = B(centre - Vec2{radius, radius});
    box.upperBound = B(centre + Vec2{radius, radius});
    world_->QueryAABB(&q, box);
    // Scene order is what callers expect when several match.
    return q.found;
}

// Takes the first entry of the full list; with several matches it need not be the nearest.
Collider2D* Physics::OverlapCircle(Vec2 centre, float radius, LayerMask mask) {
    auto all = OverlapCircleAll(centre, radius, mask);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D Physics::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    RayQuery q;
    q.mask = mask;
    Vec2 d = direction.Normalized();
    // Box2D needs a ray with some length, so a zero direction or a distance of zero or less
    // returns an empty hit.
    if (distance <= 0 || (d.x == 0 && d.y == 0)) return {};
    world_->RayCast(&q, B(origin), B(origin + d * distance));
    // The direction has unit length, so a fraction of 0.25 on a ray of 8 is a hit 2 units away.
    if (q.hit.collider) q.hit.distance = q.best * distance;
    return q.hit;
}

// Looks through the contacts the world already holds, so it answers for the latest step and takes
// no account of transforms moved since.
bool Physics::IsTouchingLayers(const Collider2D* c, LayerMask mask) {
    for (b2Fixture* f : c->fixtures_) {
        // The list belongs to the whole body, which may carry other colliders' fixtures; contacts
        // that do not involve f are skipped below.
        for (b2ContactEdge* ce = f->GetBody()->GetContactList(); ce; ce = ce->next) {
            b2Contact* k = ce->contact;
            // Box2D keeps a contact as soon as two bounding boxes overlap, which is not yet a
            // touch.
            if (!k->IsTouching()) continue;
            b2Fixture* other = nullptr;
            if (k->GetFixtureA() == f)
                other = k->GetFixtureB();
            else if (k->GetFixtureB() == f)
                other = k->GetFixtureA();
            if (!other) continue;
            Collider2D* oc = ColliderOf(HandleOf(other));
            if (oc && mask.Contains(oc->gameObject()->layer)) return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- Rigidbody2D

void Rigidbody2D::Describe(TypeBuilder<Rigidbody2D>& b) {
    b.Field("bodyType", &Rigidbody2D::bodyTypeName)
        .Field("gravityScale", &Rigidbody2D::gravityScaleField)
        .Field("mass", &Rigidbody2D::mass)
        .Field("freezeRotation", &Rigidbody2D::freezeRotationField)
        .Field("linearDrag", &Rigidbody2D::linearDrag);
}

// Covers a component destroyed with its body still in place. OnDestroy clears body_, so the body
// is not destroyed twice.
Rigidbody2D::~Rigidbody2D() {
    if (body_ && Engine::Exists()) {
        engine().physics().RemoveBody(this);
        engine().physics().world().DestroyBody(body_);
        body_ = nullptr;
    }
}

static b2BodyType ToB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        default: return b2_staticBody;
    }
}

// Returns the body, making it on first need. Colliders and setters may ask before OnEnable has
// run, so every path that needs a body comes through here.
b2Body* Rigidbody2D::EnsureBody() {
    if (body_) return body_;
    // The loaded fields are copied into the working values once; a body made again later keeps
    // what code has set since.
    if (!configured_) {
        configured_ = true;
        // Any text other than these two names gives a dynamic body.
        if (bodyTypeName == "Kinematic")
            type_ = BodyType::Kinematic;
        else if (bodyTypeName == "Static")
            type_ = BodyType::Static;
        else
            type_ = BodyType::Dynamic;
        gravityScale_ = gravityScaleField;
        freezeRotation_ = freezeRotationField;
    }
    Physics& ph = engine().physics();
    b2BodyDef def;
    def.type = ToB2(type_);
    Vec3 p = transform().position();
    def.position = {p.x, p.y};
    def.angle = transform().rotation() * kDeg;
    def.gravityScale = gravityScale_;
    def.fixedRotation = freezeRotation_;
    def.linearDamping = linearDrag;
    def.bullet = false;
    // On an inactive object the body exists but takes no part in the world until OnEnable switches
    // it on.
    def.enabled = gameObject()->activeInHierarchy();
    body_ = ph.world().CreateBody(&def);
    // Body and record start from the same pose, so the first sync finds nothing to teleport.
    lastPos_ = stepStartPos_ = {p.x, p.y};
    lastRot_ = stepStartRot_ = transform().rotation();
    syncStamp_ = kNoStamp;
    ph.AddBody(this);
    return body_;
}

// A disabled body is skipped by the sync, so the object may have moved meanwhile. The pose is
// copied before the body is enabled, so it reappears in the right place.
void Rigidbody2D::OnEnable() {
    EnsureBody();
    Vec3 p = transform().position();
    body_->SetTransform({p.x, p.y}, transform().rotation() * kDeg);
    lastPos_ = stepStartPos_ = {p.x, p.y};
    lastRot_ = stepStartRot_ = transform().rotation();
    syncStamp_ = kNoStamp;
    body_->SetEnabled(true);
    body_->SetAwake(true);
}

void Rigidbody2D::OnDisable() {
    // The body is kept with its fixtures and settings, so enabling it again costs no rebuild.
    if (body_) body_->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
    if (body_) {
        engine().physics().RemoveBody(this);
        // This also frees the fixtures that colliders placed on the body. Their Detach checks
        // body() first and then only clears its list.
        engine().physics().world().DestroyBody(body_);
        body_ = nullptr;
    }
}

Vec2 Rigidbody2D::velocity() const { return body_ ? V(body_->GetLinearVelocity()) : Vec2{}; }
void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!EnsureBody()) return;
    body_->SetLinearVelocity(B(v));
    // Writing zero does not wake the body, so code that sets a zero velocity every frame lets it
    // stay asleep.
    if (v.x != 0 || v.y != 0) body_->SetAwake(true);
}
float Rigidbody2D::angularVelocity() const { return body_ ? body_->GetAngularVelocity() / kDeg : 0; }
void Rigidbody2D::SetAngularVelocity(float w) {
    if (EnsureBody()) body_->SetAngularVelocity(w * kDeg);
}
// Only records the wish; the next step carries it out as a velocity, so the body still meets
// obstacles on the way. A second call before that step replaces the first target.
void Rigidbody2D::MovePosition(Vec2 target) {
    EnsureBody();
    hasMove_ = true;
    moveTarget_ = target;
}
// Once a body exists, its pose is the answer, which trails a transform moved by game code until
// the next step.
Vec2 Rigidbody2D::position() const { return body_ ? V(body_->GetPosition()) : transform().position().xy(); }
void Rigidbody2D::SetBodyType(BodyType t) {
    type_ = t;
    configured_ = true;
    if (body_) {
        body_->SetType(ToB2(t));
        body_->SetAwake(true);
    }
}
void Rigidbody2D::SetGravityScale(float g) {
    gravityScale_ = g;
    configured_ = true;
    if (body_) {
        body_->SetGravityScale(g);
        // A sleeping body is not integrated, so it would hang where it is until something woke it.
        body_->SetAwake(true);
    }
}
void Rigidbody2D::SetFreezeRotation(bool f) {
    freezeRotation_ = f;
    if (body_) body_->SetFixedRotation(f);
}
void Rigidbody2D::AddForce(Vec2 f) {
    // A force acts over the following step and is then cleared, so a steady push needs a call per
    // step. An impulse changes the velocity at once.
    if (EnsureBody()) body_->ApplyForceToCenter(B(f), true);
}
void Rigidbody2D::AddImpulse(Vec2 j) {
    if (EnsureBody()) body_->ApplyLinearImpulseToCenter(B(j), true);
}
void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

// ---------------------------------------------------------------- colliders

Collider2D::~Collider2D() {
    // A collider whose content failed to load is destroyed before it was ever attached.
    if (Engine::Exists() && gameObject()) Detach();
}

void Collider2D::OnEnable() { Attach(); }
void Collider2D::OnDisable() { Detach(); }
void Collider2D::OnDestroy() { Detach(); }

// Chooses the body for the shapes: that of the live Rigidbody2D found by GetComponentInParent, or
// a static one owned by this collider. AddShapes gets the body and the matrix that takes local
// points into its space.
void Collider2D::Attach() {
    // Attach also serves as a rebuild, so whatever an earlier call left must go first.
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
        // Position and rotation are in the body definition already; the shapes still lack the
        // scale, which Box2D bodies do not have.
        toBody = Affine::TRS({}, 0, transform().lossyScale());
    }
    AddShapes(body, toBody);
    ph.AddCollider(this);
}

// Removes the shapes and leaves the collider ready for another Attach. Repeated calls find nothing
// left to remove.
void Collider2D::Detach() {
    if (!Engine::Exists()) return;
    Physics& ph = engine().physics();
    // An own body takes its fixtures with it. On a Rigidbody2D's body the fixtures are removed
    // singly, since other colliders may share it, and only while that body still exists.
    if (ownBody_) {
        ph.world().DestroyBody(ownBody_);
        ownBody_ = nullptr;
    } else if (Rigidbody2D* rb = rb_.get(); rb && rb->body()) {
        for (b2Fixture* f : fixtures_) rb->body()->DestroyFixture(f);
    }
    fixtures_.clear();
    rb_.reset();
    ph.RemoveCollider(this);
}

void Collider2D::Rebuild() {
    // Does nothing for a collider holding neither fixtures nor a body of its own; OnEnable reads
    // the current fields anyway.
    if (!fixtures_.empty() || ownBody_) Attach();
}

// Every shape goes through here, so all of a collider's fixtures share its trigger flag, material
// and layer filter. Box2D copies the shape, so a local one will do.
b2Fixture* Collider2D::AddFixture(b2Body* body, const b2Shape& shape) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = isTrigger;
    fd.friction = friction;
    fd.restitution = bounciness;
    fd.density = density;
    fd.filter = engine().physics().FilterFor(gameObject()->layer);
    // The handle is how contacts and queries get from a fixture back to this component.
    fd.userData.pointer = Pack(handle());
    b2Fixture* f = body->CreateFixture(&fd);
    fixtures_.push_back(f);
    return f;
}

// Reports the world box around all fixtures, or false with mn and mx unchanged when there are
// none.
bool Collider2D::Bounds(Vec2& mn, Vec2& mx) const {
    bool any = false;
    for (b2Fixture* f : fixtures_) {
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
            if (f->GetShape()->GetType() != b2Shape::e_circle) {
                // Polygons, edges and chains carry a skin; report the shape itself.
                float r = f->GetShape()->m_radius;
                // ComputeAABB adds the skin on every side, so it is taken off on every side; a
                // circle's radius is its real size and stays.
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
    // A scale of (-1, 1) has determinant -1, so the corners are read backwards and the mirrored
    // box is counter-clockwise again.
    for (int i = 0; i < 4; ++i) {
        Vec3 p = m.Apply(Vec3(corners[flip ? 3 - i : i] + offset));
        v[i] = {p.x, p.y};
    }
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
    // Box2D has no ellipses, so an uneven scale uses its larger axis: radius 1 under scale (1, 2)
    // becomes 2.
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
    // Outside the number of corners Box2D accepts, the collider stays without a shape.
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices) return;
    std::vector<b2Vec2> v;
    for (Vec2 p : points) {
        Vec3 q = m.Apply(Vec3(p + offset));
        v.push_back({q.x, q.y});
    }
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
    // Closing needs at least three points, since with two the extra segment would cover the first.
    if (loop && v.size() > 2) {
        b2EdgeShape e;
        e.SetTwoSided(v.back(), v.front());
        AddFixture(body, e);
    }
}

void TilemapCollider2D::Describe(TypeBuilder<TilemapCollider2D>& b) {
    b.Field("isTrigger", &TilemapCollider2D::isTrigger).Field("friction", &TilemapCollider2D::friction);
}

// Traces the borders of the filled cells into closed loops of grid corners, y counted from the
// bottom. Tiles side by side share one outline, so a body sliding over them meets no inner edges.
std::vector<std::vector<Vec2>> TilemapCollider2D::Outline(const std::vector<std::string>& rows) {
    int h = static_cast<int>(rows.size());
    int w = 0;
    // Rows may differ in length; the widest sets the grid and missing characters count as empty.
    for (auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    auto filled = [&](int col, int rowFromBottom) {
        if (col < 0 || col >= w || rowFromBottom < 0 || rowFromBottom >= h) return false;
        // Rows are stored top first: with three rows, row 0 from the bottom is rows[2].
        const std::string& r = rows[h - 1 - rowFromBottom];
        return col < static_cast<int>(r.size()) && !Tilemap::IsEmpty(r[col]);
    };
    // Directed boundary edges with the solid on their left: outer outlines run counter-clockwise.
    using P = std::pair<int, int>;
    // A multimap, because a corner where two diagonal cells meet has two edges leaving it.
    std::multimap<P, P> next;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Only sides facing an empty cell or the outside give an edge. A single tile at (0, 0)
            // gives (0,0) to (1,0) to (1,1) to (0,1) and back; around a hole the same rule runs
            // clockwise.
            if (!filled(x, y)) continue;
            if (!filled(x, y - 1)) next.insert({{x, y}, {x + 1, y}});              // bottom, left to right
            if (!filled(x + 1, y)) next.insert({{x + 1, y}, {x + 1, y + 1}});      // right, upward
            if (!filled(x, y + 1)) next.insert({{x + 1, y + 1}, {x, y + 1}});      // top, right to left
            if (!filled(x - 1, y)) next.insert({{x, y + 1}, {x, y}});              // left, downward
        }
    std::vector<std::vector<Vec2>> loops;
    while (!next.empty()) {
        auto it = next.begin();
        P start = it->first;
        std::vector<P> pts{start};
        P cur = it->second;
        P prevDir = {cur.first - start.first, cur.second - start.second};
        // Each edge is removed as it is followed, so none is used twice and the outer loop comes
        // to an end.
        next.erase(it);
        while (cur != start) {
            pts.push_back(cur);
            auto range = next.equal_range(cur);
            if (range.first == range.second) break;
            // At a corner shared by two diagonal cells, turn left first to keep loops simple.
            auto pick = range.first;
            // With cells (0, 0) and (1, 1) filled, the walk comes up to corner (1, 1) in direction
            // (0, 1). Going on to (0, 1) gives cross 1 and to (2, 1) gives -1, so it turns left
            // and stays on the first cell.
            for (auto r = range.first; r != range.second; ++r) {
                P d = {r->second.first - cur.first, r->second.second - cur.second};
                int cross = prevDir.first * d.second - prevDir.second * d.first;
                if (cross > 0) pick = r;
            }
            P nxt = pick->second;
            prevDir = {nxt.first - cur.first, nxt.second - cur.second};
            next.erase(pick);
            cur = nxt;
        }
        // Merge collinear runs.
        std::vector<Vec2> loop;
        size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            // The indices wrap so the starting corner is judged as well. For two tiles side by
            // side, (1, 0) lies straight between (0, 0) and (2, 0), its cross is 0, and only the
            // four real corners remain.
            P a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
            int cross = (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first);
            if (cross != 0) loop.push_back({static_cast<float>(b.first), static_cast<float>(b.second)});
        }
        // Box2D needs at least three points for a chain loop.
        if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    return loops;
}

// Reads the Tilemap on the same object and makes one chain fixture per outline. The rows are read
// only now, so a tile changed later affects the shape after the next Rebuild.
void TilemapCollider2D::AddShapes(b2Body* body, const Affine& m) {
    Tilemap* map = gameObject()->GetComponent<Tilemap>();
    if (!map) return;
    for (auto& loop : Outline(map->rows)) {
        std::vector<b2Vec2> v;
        for (Vec2 p : loop) {
            Vec3 q = m.Apply(Vec3(p * map->cellSize));
            v.push_back({q.x, q.y});
        }
        b2ChainShape chain;
        chain.CreateLoop(v.data(), static_cast<int>(v.size()));
        AddFixture(body, chain);
    }
}

// ---------------------------------------------------------------- TargetJoint2D

void TargetJoint2D::Describe(TypeBuilder<TargetJoint2D>& b) {
    b.Field("target", &TargetJoint2D::target)
        .Field("autoTarget", &TargetJoint2D::autoTarget)
        .Field("maxForce", &TargetJoint2D::maxForce)
        .Field("frequency", &TargetJoint2D::frequency)
        .Field("dampingRatio", &TargetJoint2D::dampingRatio);
}

TargetJoint2D::~TargetJoint2D() {
    if (Engine::Exists()) Release();
}

// Ties the body to the ground body with a mouse joint that pulls it towards target. Without a
// Rigidbody2D on this object no joint is made, and SetTarget merely stores its value.
void TargetJoint2D::OnEnable() {
    Rigidbody2D* rb = GetComponent<Rigidbody2D>();
    if (!rb) return;
    b2Body* body = rb->EnsureBody();
    // The object's present place becomes the target, so the joint holds it where it is.
    if (autoTarget) target = transform().position().xy();
    b2MouseJointDef def;
    def.bodyA = engine().physics().GroundBody();
    def.bodyB = body;
    // The target must start where the body is anchored.
    def.target = body->GetPosition();
    def.maxForce = maxForce;
    // Converts frequency and damping ratio using the body's mass at this moment, so a later change
    // of mass does not alter the spring.
    b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, def.bodyA, def.bodyB);
    joint_ = static_cast<b2MouseJoint*>(engine().physics().world().CreateJoint(&def));
    // Set after creation, so the body is drawn from its anchor to the target by a limited force
    // and does not jump.
    joint_->SetTarget({target.x, target.y});
    body->SetAwake(true);
}

// Works with or without a joint; a target set while disabled is used by the next OnEnable unless
// autoTarget replaces it.
void TargetJoint2D::SetTarget(Vec2 t) {
    target = t;
    if (joint_) joint_->SetTarget({t.x, t.y});
}

void TargetJoint2D::Release() {
    if (!joint_) return;
    Rigidbody2D* rb = GetComponent<Rigidbody2D>();
    // A joint dies with either of its bodies; only destroy it while ours still exists.
    if (rb && rb->body()) engine().physics().world().DestroyJoint(joint_);
    // Cleared in either case, so calls from disable, destroy and the destructor can follow one
    // another.
    joint_ = nullptr;
}

void TargetJoint2D::OnDisable() { Release(); }
void TargetJoint2D::OnDestroy() { Release(); }

// Makes the component types known to the registry by name. Collider2D is left out, as it is only
// the base the collider types share.
void RegisterPhysicsTypes() {
    auto& r = TypeRegistry::Get();
    r.Add<BoxCollider2D>("BoxCollider2D");
    r.Add<CircleCollider2D>("CircleCollider2D");
    r.Add<EdgeCollider2D>("EdgeCollider2D");
    r.Add<PolygonCollider2D>("PolygonCollider2D");
    r.Add<Rigidbody2D>("Rigidbody2D");
    r.Add<TargetJoint2D>("TargetJoint2D");
    r.Add<TilemapCollider2D>("TilemapCollider2D");
}

}  // namespace engine
