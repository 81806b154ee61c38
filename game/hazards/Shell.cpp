#include "game/hazards/Shell.h"

#include "engine/core/Engine.h"
#include "game/Tags.h"

namespace game {

namespace {

bool Same(engine::Vec2 a, engine::Vec2 b) {
    const engine::Vec2 d = a - b;
    return d.x * d.x + d.y * d.y < Shell::kSameDirection;
}

}  // namespace

Shell::Shell(ShellFamily family) : speed(family.speed), family_(family), dirVector(family.dir) {}

void Shell::SetDirection(float x, float y) {
    const engine::Vec2 d{x, y};
    engine::Transform& t = transform();
    if (Same(d, {1, 0})) {
        t.SetLocalScale({-1, 1, 1});
    } else if (Same(d, {-1, 0})) {
        t.SetLocalScale({1, 1, 1});
    } else if (Same(d, {0, 1})) {
        t.SetLocalRotation(t.localRotation() + kUpTurn);
    }
    dirVector = d;
}

void Shell::Start() { rb = GetComponent<engine::Rigidbody2D>(); }

void Shell::Update() {
    if (engine::Rigidbody2D* body = rb.get())
        body->MovePosition(body->position() + dirVector * (speed * engine().time().deltaTime));
    const engine::Vec3 at = transform().position();
    if (at.x < kLeftBound || at.y > kTopBound) engine().Destroy(gameObject());
}

void Shell::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    if (family_.anyTriggerStops || other->gameObject()->tag == tags::kPlayer) Stop();
}

void Shell::Stop() {
    // Out of play at once, but removed only once this step's contacts have all been handed out:
    // a shell removed at once would hide the touch from the other side (the player), which then
    // never dies of it.
    gameObject()->SetActive(false);
    engine().Destroy(gameObject(), kRemoveAfter);
}

}  // namespace game
