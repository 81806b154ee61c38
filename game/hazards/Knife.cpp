/*
 * Takes a blade through hanging, shaking and dropping, told apart by shakeLeft_ and canMove.
 * BeginMove starts the shake, and Update hands each frame to Shake until that sets canMove, then
 * moves the blade and tests for ground under its point. Touching the player, landing or falling
 * too low ends in Spend, which deactivates the object, the state ResetStatus requires before it
 * hangs the blade again.
 */
#include "game/hazards/Knife.h"

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "game/Tags.h"
#include "game/hazards/LayoutPosition.h"
#include "game/hazards/SolidGround.h"
#include "game/player/PlayerOne.h"

namespace game {

void Knife::Describe(engine::TypeBuilder<Knife>& b) {
    b.Op("BeginMove", &Knife::BeginMove).Op("ResetStatus", &Knife::ResetStatus);
}

void Knife::Move() {
    engine::Transform& t = transform();
    t.SetPosition(t.position() + dir * (speed * engine().time().deltaTime));
}

void Knife::BeginMove() {
    if (canMove || shaking()) return;
    shakeLeft_ = kShakeTime;
    shakeTime_ = 0;
    hangX_ = transform().position().x;
}

void Knife::Shake() {
    const float dt = engine().time().deltaTime;
    shakeTime_ += dt;
    shakeLeft_ -= dt;
    engine::Vec3 p = transform().position();
    // The tolerance absorbs float rounding: fifteen frames of 0.02 s may leave a tiny remainder of
    // the 0.3 s, which would cost another frame of shaking.
    if (shakeLeft_ <= 1e-4f) {
        // Done: back on its line, and down it goes.
        shakeLeft_ = 0;
        p.x = hangX_;
        transform().SetPosition(p);
        canMove = true;
        return;
    }
    // Measured from hangX_ rather than the current x, so offsets do not accumulate; a quarter
    // swing in, at 1/72 s, the blade is at hangX_ + 0.07.
    p.x = hangX_ + kShakeAmplitude * std::sin(2.f * std::numbers::pi_v<float> * kShakeHz * shakeTime_);
    transform().SetPosition(p);
}

void Knife::Spend() {
    canMove = false;
    shakeLeft_ = 0;
    gameObject()->SetActive(false);
}

void Knife::Update() {
    if (shaking()) {
        Shake();
        // The frame that ends the shake only restores x; the first step down comes a frame later.
        return;
    }
    if (!canMove) return;
    Move();
    const engine::Vec3 p = transform().position();
    // A blade that missed is gone where it lands, not left stuck in the dirt.
    if (p.y < kLostBelowY || SolidGroundAt(engine(), {p.x, p.y - kPointBelow}, kPointProbe)) Spend();
}

void Knife::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->tag == tags::kPlayer) HitPlayer(*collision.gameObject);
}

void Knife::OnTriggerEnter2D(engine::Collider2D* other) {
    if (other && other->gameObject()->tag == tags::kPlayer) HitPlayer(*other->gameObject());
}

void Knife::HitPlayer(engine::GameObject& player) {
    // The death first: the failure panel's still shows this blade, marked, on the player.
    if (auto* p = player.GetComponent<PlayerOne>()) p->DieBy(*gameObject());
    Spend();
}

void Knife::ResetStatus() {
    if (gameObject()->activeSelf()) return;
    canMove = false;
    shakeLeft_ = 0;
    gameObject()->SetActive(true);
    if (auto at = LayoutPosition(GetLevelNum(), gameObject()->name)) transform().SetPosition(*at);
}

}  // namespace game
