// Rigidbody2D: a Box2D body that follows its object's transform.
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/PhysicsDetail.h"

namespace engine {

using namespace physics_detail;

// Ties the component to one b2Body made on first need: EnsureBody copies the described fields into
// runtime state, builds the body at the transform's pose and registers it with Physics. Some
// setters create the body at once, others just store a value for it. OnEnable and OnDisable switch
// the body on and off, and OnDestroy or the destructor unregisters and destroys it. Code that
// places the body also resets lastPos_, lastRot_ and syncStamp_, which the step sync compares with
// the transform.
void Rigidbody2D::Describe(TypeBuilder<Rigidbody2D>& b) {
    b.Field("bodyType", &Rigidbody2D::bodyTypeName)
        .FieldIn("gravityScale", &Rigidbody2D::gravityScaleField, -1000.f, 1000.f)
        .FieldIn("mass", &Rigidbody2D::mass, 0.f, 1e6f)
        .Field("freezeRotation", &Rigidbody2D::freezeRotationField)
        .FieldIn("linearDrag", &Rigidbody2D::linearDrag, 0.f, 1e6f);
}

Rigidbody2D::~Rigidbody2D() {
    // body_ is already null after OnDestroy, so the body is not destroyed twice. RemoveBody goes
    // first because it still reads body_.
    if (body_ && Engine::Exists()) {
        engine().physics().RemoveBody(this);
        engine().physics().world().DestroyBody(body_);
        body_ = nullptr;
    }
}

namespace {
b2BodyType ToB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        default: return b2_staticBody;
    }
}
}  // namespace

b2Body* Rigidbody2D::EnsureBody() {
    if (body_) return body_;
    if (!configured_) {
        configured_ = true;
        // The match is exact: an empty name or "static" gives Dynamic.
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
    // A body made early for an inactive object stays out of the simulation until OnEnable.
    def.enabled = gameObject()->activeInHierarchy();
    body_ = ph.world().CreateBody(&def);
    solidPose_ = body_->GetTransform();
    lastPos_ = stepStartPos_ = {p.x, p.y};
    lastRot_ = stepStartRot_ = transform().rotation();
    syncStamp_ = kNoStamp;
    ph.AddBody(this);
    return body_;
}

void Rigidbody2D::OnEnable() {
    EnsureBody();
    // EnsureBody may return an older body, and the sync skips disabled ones, so the object may
    // have moved since.
    Vec3 p = transform().position();
    body_->SetTransform({p.x, p.y}, transform().rotation() * kDeg);
    lastPos_ = stepStartPos_ = {p.x, p.y};
    lastRot_ = stepStartRot_ = transform().rotation();
    syncStamp_ = kNoStamp;
    body_->SetEnabled(true);
    body_->SetAwake(true);
    solidPose_ = body_->GetTransform();
    engine().physics().WorldChanged();
    engine().physics().SolidBodyChanged(*this);
}

void Rigidbody2D::OnDisable() {
    if (body_) body_->SetEnabled(false);
    hasMove_ = false;  // a move queued before the body left play is not made when it comes back
    if (Engine::Exists()) {
        engine().physics().WorldChanged();
        if (body_) engine().physics().SolidBodyChanged(*this);
    }
}

void Rigidbody2D::OnDestroy() {
    if (body_) {
        engine().physics().RemoveBody(this);
        engine().physics().world().DestroyBody(body_);
        body_ = nullptr;
    }
}

Vec2 Rigidbody2D::velocity() const { return body_ ? V(body_->GetLinearVelocity()) : Vec2{}; }
void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!EnsureBody()) return;
    body_->SetLinearVelocity(B(v));
    if (v.x != 0 || v.y != 0) body_->SetAwake(true);
}
float Rigidbody2D::angularVelocity() const { return body_ ? body_->GetAngularVelocity() / kDeg : 0; }
void Rigidbody2D::SetAngularVelocity(float w) {
    if (EnsureBody()) body_->SetAngularVelocity(w * kDeg);
}
// Only queues the move; SyncBeforeStep turns it into a velocity. With the body at x = 0, targets 2
// and then 3 queue 2 + (3 - 0) = 5.
void Rigidbody2D::MovePosition(Vec2 target) {
    if (!EnsureBody()) return;
    // The body stands still between steps, so each target's offset from it is one frame's move:
    // the frames before a step add up and the step covers all of them.
    if (hasMove_)
        moveTarget_ = moveTarget_ + (target - position());
    else
        moveTarget_ = target;
    hasMove_ = true;
}
Vec2 Rigidbody2D::position() const { return body_ ? V(body_->GetPosition()) : transform().position().xy(); }
void Rigidbody2D::SetBodyType(BodyType t) {
    type_ = t;
    configured_ = true;
    if (body_) {
        body_->SetType(ToB2(t));
        // Box2D recomputes mass from the fixtures when the type changes, so the set mass is
        // applied again.
        ApplyMass();
        body_->SetAwake(true);
        engine().physics().SolidBodyChanged(*this);
    }
}
void Rigidbody2D::ApplyMass() {
    // Box2D gives only dynamic bodies a mass; the rotational inertia scales with it.
    if (!body_ || mass <= 0 || body_->GetType() != b2_dynamicBody) return;
    b2MassData m;
    body_->GetMassData(&m);
    float scale = m.mass > 0 ? mass / m.mass : 0;
    b2Vec2 c = m.center;
    // Box2D gives inertia about the body's origin, but only the part about the centre scales. Mass
    // 2, inertia 10, centre (1, 0): 10 - 2 = 8; for mass 6 that is 8 * 3 + 6 = 30.
    float aboutCentre = m.I - m.mass * b2Dot(c, c);
    m.mass = mass;
    m.I = aboutCentre * scale + mass * b2Dot(c, c);
    body_->SetMassData(&m);
}
void Rigidbody2D::SetGravityScale(float g) {
    gravityScale_ = g;
    configured_ = true;
    if (body_) {
        body_->SetGravityScale(g);
        // Gravity does not act on a sleeping body, so a new scale would go unnoticed.
        body_->SetAwake(true);
    }
}
void Rigidbody2D::SetFreezeRotation(bool f) {
    freezeRotation_ = f;
    if (body_) body_->SetFixedRotation(f);
}
void Rigidbody2D::AddForce(Vec2 f) {
    if (EnsureBody()) body_->ApplyForceToCenter(B(f), true);
}
// Changes the velocity at once, whereas a force acts over the next step.
void Rigidbody2D::AddImpulse(Vec2 j) {
    if (EnsureBody()) body_->ApplyLinearImpulseToCenter(B(j), true);
}
void Rigidbody2D::Sleep() {
    // Box2D also zeroes the body's velocities and pending forces here.
    if (body_) body_->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

}  // namespace engine
