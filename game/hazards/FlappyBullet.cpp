/*
 * Aims a missile once, then leaves its flight to the physics body. Update repeats the player
 * lookup until it succeeds, sets velocity and rotation, and clears directionIndex so later frames
 * return at once. A contact or a reset ends in Destroy.
 */
#include "game/hazards/FlappyBullet.h"

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "game/Tags.h"
#include "game/player/PlayerOne.h"

namespace game {

void FlappyBullet::Describe(engine::TypeBuilder<FlappyBullet>& b) {
    b.Op("ResetStatus", &FlappyBullet::ResetStatus);
}

void FlappyBullet::Start() {
    rb = GetComponent<engine::Rigidbody2D>();
    target = engine().FindWithTag(tags::kPlayer);
}

void FlappyBullet::Update() {
    if (directionIndex != 1) return;
    if (!target) target = engine().FindWithTag(tags::kPlayer);
    engine::GameObject* t = target.get();
    if (!t) return;  // aims as soon as there is a player
    const engine::Vec3 a = transform().position();
    const engine::Vec3 c = t->transform().position();
    // From (10, 2) with the player at (5, 0) the offset is (-3, -2), the heading about (-0.83,
    // -0.55) and the velocity about (-2.9, -1.9).
    direction = engine::Vec2{c.x + kAimAhead - a.x, c.y - a.y}.Normalized();
    if (engine::Rigidbody2D* body = rb.get()) body->SetVelocity(direction * speed);
    // The picture's nose points right: turn it to the heading.
    if (direction.x != 0 || direction.y != 0)
        transform().SetRotation(std::atan2(direction.y, direction.x) * 180.f / std::numbers::pi_v<float>);
    directionIndex = 0;
}

void FlappyBullet::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // DieBy receives this missile's object, so it runs before the Destroy below.
    if (engine::GameObject* other = collision.gameObject; other && other->tag == tags::kPlayer)
        if (auto* p = other->GetComponent<PlayerOne>()) p->DieBy(*gameObject());
    engine().Destroy(gameObject());
}

void FlappyBullet::OnTriggerEnter2D(engine::Collider2D*) { engine().Destroy(gameObject()); }

void FlappyBullet::ResetStatus() { engine().Destroy(gameObject()); }

}  // namespace game
