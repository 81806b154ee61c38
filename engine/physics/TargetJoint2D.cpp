// TargetJoint2D: a spring that holds a body at a point.
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace engine {

void TargetJoint2D::Describe(TypeBuilder<TargetJoint2D>& b) {
    b.Field("target", &TargetJoint2D::target)
        .Field("autoTarget", &TargetJoint2D::autoTarget)
        .FieldIn("maxForce", &TargetJoint2D::maxForce, 0.f, 1e9f)
        .FieldIn("frequency", &TargetJoint2D::frequency, 0.f, 1000.f)
        .FieldIn("dampingRatio", &TargetJoint2D::dampingRatio, 0.f, 100.f);
}

TargetJoint2D::~TargetJoint2D() {
    if (Engine::Exists()) Release();
}

void TargetJoint2D::OnEnable() {
    Rigidbody2D* rb = GetComponent<Rigidbody2D>();
    if (!rb) return;
    b2Body* body = rb->EnsureBody();
    if (autoTarget) target = transform().position().xy();
    b2MouseJointDef def;
    def.bodyA = engine().physics().GroundBody();
    def.bodyB = body;
    // The target must start where the body is anchored.
    def.target = body->GetPosition();
    def.maxForce = maxForce;
    b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, def.bodyA, def.bodyB);
    joint_ = static_cast<b2MouseJoint*>(engine().physics().world().CreateJoint(&def));
    joint_->SetTarget({target.x, target.y});
    body->SetAwake(true);
}

void TargetJoint2D::SetTarget(Vec2 t) {
    target = t;
    if (joint_) joint_->SetTarget({t.x, t.y});
}

void TargetJoint2D::Release() {
    if (!joint_) return;
    Rigidbody2D* rb = GetComponent<Rigidbody2D>();
    // A joint dies with either of its bodies; only destroy it while ours still exists.
    if (rb && rb->body()) engine().physics().world().DestroyJoint(joint_);
    joint_ = nullptr;
}

void TargetJoint2D::OnDisable() { Release(); }
void TargetJoint2D::OnDestroy() { Release(); }

}  // namespace engine
