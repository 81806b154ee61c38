#include "game/hazards/FallWall.h"

#include "engine/core/Engine.h"

namespace game {

void FallWall::Describe(engine::TypeBuilder<FallWall>& b) {
    b.Op("Falling", &FallWall::Falling)
        .Op("ResetStatus", &FallWall::ResetStatus)
        .OpFn("BeginFalling", [](FallWall& w) { w.StartSequence(w.BeginFalling()); });
}

void FallWall::Awake() { placed = transform().position(); }

void FallWall::Start() { joint = GetComponent<engine::TargetJoint2D>(); }

engine::TargetJoint2D* FallWall::Joint() {
    // A reset may come before this component's start.
    if (!joint) joint = GetComponent<engine::TargetJoint2D>();
    return joint.get();
}

void FallWall::OnPlayerTouch(const engine::GameObject&) { CallOperation("BeginFalling"); }

engine::Sequence FallWall::BeginFalling() {
    co_await engine::Wait{kReleaseDelay};
    Falling();
}

void FallWall::Falling() {
    if (engine::TargetJoint2D* j = Joint()) j->SetEnabled(false);
}

void FallWall::ResetStatus() {
    if (!ReturnToLayoutPosition(*gameObject(), kLayout, GetLevelNum())) transform().SetPosition(placed);
    if (auto* rb = GetComponent<engine::Rigidbody2D>()) {
        rb->SetVelocity({0, 0});
        rb->SetAngularVelocity(0);
    }
    if (engine::TargetJoint2D* j = Joint()) {
        // Held anew where it now stands: a joint that never let go is re-aimed as well.
        j->SetEnabled(false);
        j->SetEnabled(true);
    }
}

}  // namespace game
