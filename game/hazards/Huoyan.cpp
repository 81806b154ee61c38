/*
 * Drives a falling drop through its body each frame and removes it by MissFire, either at the
 * lower exit or by a delayed call after a collision.
 */
#include "game/hazards/Huoyan.h"

#include "engine/core/Engine.h"

namespace game {

void Huoyan::Describe(engine::TypeBuilder<Huoyan>& b) { b.Op("MissFire", &Huoyan::MissFire); }

void Huoyan::Start() { rb = GetComponent<engine::Rigidbody2D>(); }

void Huoyan::Update() {
    engine::Rigidbody2D* body = rb.get();
    if (body) body->MovePosition(body->position() + dirVector * (speed * engine().time().deltaTime));
    // The height comes from the body when there is one, otherwise from the transform.
    const float y = body ? body->position().y : transform().position().y;
    if (y < kExitY) MissFire();
}

void Huoyan::OnCollisionEnter2D(const engine::Collision2D&) { Invoke("MissFire", kOutDelay); }

void Huoyan::MissFire() { engine().Destroy(gameObject()); }

}  // namespace game
