/*
 * Turns button presses, and touch starts where the scene asks for them, into jumps of the body on
 * the same object. Both inputs end in JumpMobile, which hands over to a PlayerOne on that object
 * or else runs its own two-phase rule. That rule relies on the ground result stored by the last
 * Update and on the body fetched in Start, so without a body a press does nothing.
 */
#include "game/player/TouchButton.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "game/player/PlayerOne.h"
#include "game/progress/SoundManager.h"

namespace game {

namespace {
// "(800.0, 60.0)": a screen position as the log shows it, one decimal.
std::string PositionText(engine::Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}
}  // namespace

void TouchButton::Describe(engine::TypeBuilder<TouchButton>& b) {
    b.Field("ground", &TouchButton::ground)
        .Field("groundObject", &TouchButton::groundObject)
        .Field("receiveTouchStarts", &TouchButton::receiveTouchStarts)
        .Op("JumpMobile", &TouchButton::JumpMobile);
}

void TouchButton::Start() {
    rb = GetComponent<engine::Rigidbody2D>();
    anim = GetComponent<engine::Animator>();
    player_ = GetComponent<PlayerOne>();
}

void TouchButton::OnEnable() {
    engine::Input& in = engine().input();
    in.SubscribeButtonDown(this, [this](const std::string& name) { DownMethod(name); });
    // The flag is read only here, so changing it on an active component has no effect until the
    // next enable.
    if (receiveTouchStarts) in.SubscribeTouchStart(this, [this](engine::Vec2 p) { On_TouchStart(p); });
}

// The handlers capture this, so they must not outlive the component's active time.
void TouchButton::OnDisable() { engine().input().Unsubscribe(this); }

void TouchButton::Update() {
    engine::GameObject* foot = groundObject.get();
    // Without a foot marker the body counts as airborne, so a phase 1 press cannot jump.
    if (!foot) {
        isGround = false;
        return;
    }
    const engine::Vec2 at = foot->transform().position().xy();
    if (PlayerOne* p = player_.get())
        isGround = p->GroundAt(at, kGroundRadius, ground);
    else
        isGround = ground_.Overlaps(engine(), at, kGroundRadius, ground);
}

int32_t TouchButton::jumpPhase() const {
    if (const PlayerOne* player = GetComponent<PlayerOne>()) return player->jumpPhase();
    return extraJump;
}

void TouchButton::DownMethod(const std::string& btnName) {
    if (btnName == kJumpButtonName) JumpMobile();
}

void TouchButton::On_TouchStart(engine::Vec2 gesture) {
    engine::Log::Write("Touch=" + PositionText(gesture));
    if (gesture.x > kTouchMinX && gesture.x < kTouchMaxX && gesture.y > kTouchMinY && gesture.y < kTouchMaxY)
        JumpMobile();
}

void TouchButton::JumpMobile() {
    // On the player of chapters one to three the button plays by the player's own jump rule, so
    // a finger and a key share one jump phase (and its grace windows, the air jump after a
    // bounce, and the stillness after a fatal touch).
    if (PlayerOne* player = GetComponent<PlayerOne>()) {
        player->JumpMobile();
        return;
    }
    engine::Rigidbody2D* body = rb.get();
    if (!body) return;
    float vy = body->velocity().y;
    // Resting or falling fast returns the rule to phase 1. In phase 2 at -3 units per second, a
    // press in the air resets the phase and then stops at the ground check; at -1 the phase stays
    // 2 and the air jump is still there.
    if (vy == 0 || vy < kAirJumpFallLimit) extraJump = 1;
    if (extraJump == 1) {
        if (!isGround) return;
        if (SoundManager* s = SoundManager::Instance.get()) s->PlayJump();
        body->SetVelocity({0, jumpForce});
        extraJump = 2;
        if (anim) anim->SetBool("Jumping", true);
        if (PlayerOne* p = PlayerOne::Instance.get()) p->Pps();
        return;
    }
    // isGround still holds the last Update's answer, so a second press right after a ground jump,
    // before the next ground test, does not use up the air jump.
    if (extraJump == 2 && !isGround) {
        body->SetVelocity({0, jumpForce});
        // Back to phase 1, so a third press in the air fails the ground check.
        extraJump = 1;
        if (anim) {
            anim->SetBool("Jumping", false);
            anim->SetBool("HighJump", true);
        }
    }
}

}  // namespace game
