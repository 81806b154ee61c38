/*
 * Turns stick, button and key input into motion of a rigid body. The handlers subscribed in
 * OnEnable store the stick axis or call Jump as events arrive; Update applies the stored axis
 * every frame, so the last value holds until another move event or OnDisable. Update sets the
 * sideways speed and Jump the vertical one, each passing the other through unchanged.
 */
#include "engine/backend/sdl/DemoMover.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"

namespace engine {

void DemoMover::Describe(TypeBuilder<DemoMover>& b) {
    b.Field("speed", &DemoMover::speed)
        .Field("jumpSpeed", &DemoMover::jumpSpeed)
        .Field("joystickName", &DemoMover::joystickName)
        .Field("jumpButton", &DemoMover::jumpButton)
        .Field("jumpSound", &DemoMover::jumpSound)
        .Field("clickSound", &DemoMover::clickSound)
        .Field("dust", &DemoMover::dust)
        .Field("counter", &DemoMover::counter)
        .Op("Jump", &DemoMover::Jump)
        .Op("CountClick", &DemoMover::CountClick);
}

void DemoMover::OnEnable() {
    Input& in = engine().input();
    in.SubscribeJoystickMove(this, [this](const JoystickMove& m) {
        if (m.joystickName == joystickName) axisX_ = m.axis.x;
    });
    in.SubscribeButtonDown(this, [this](const std::string& name) {
        if (name == jumpButton) Jump();
    });
}

void DemoMover::OnDisable() {
    engine().input().Unsubscribe(this);
    // Once unsubscribed, no release event arrives, so a stick held now would otherwise still push
    // after the next OnEnable.
    axisX_ = 0;
}

void DemoMover::Update() {
    if (engine().input().GetButtonDown("Jump")) Jump();
    if (auto* rb = GetComponent<Rigidbody2D>()) {
        rb->SetVelocity({axisX_ * speed, rb->velocity().y});
        if (auto* anim = GetComponent<Animator>()) {
            anim->SetFloat("speed", std::fabs(axisX_ * speed));
            anim->SetFloat("vy", rb->velocity().y);
        }
    }
    // At axis 0 the flip is left alone, so the sprite keeps facing the way it last moved.
    if (auto* sr = GetComponent<SpriteRenderer>(); sr && axisX_ != 0) sr->flipX = axisX_ < 0;
    if (counter) {
        // The pulse falls by 3 per second, so after a click the label shrinks from 1.5 times its
        // size to 1 in a third of a second.
        pulse_ = std::max(0.f, pulse_ - 3 * engine().time().deltaTime);
        float s = 1 + 0.5f * pulse_;
        counter->transform().SetLocalScale({s, s, 1});
    }
}

void DemoMover::Jump() {
    auto* rb = GetComponent<Rigidbody2D>();
    if (!rb || std::fabs(rb->velocity().y) > 0.05f) return;  // only from standing
    rb->SetVelocity({rb->velocity().x, jumpSpeed});
    if (jumpSound) jumpSound->Play();
    if (dust) dust->Play();
}

void DemoMover::CountClick() {
    ++clicks_;
    pulse_ = 1;
    if (counter) counter->text = std::to_string(clicks_);
    if (clickSound) clickSound->Play();
}

void RegisterSdlTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry::Get().Add<DemoMover>("DemoMover");
}

}  // namespace engine
