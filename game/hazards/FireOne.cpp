#include "game/hazards/FireOne.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/hazards/SolidGround.h"

namespace game {

void FireOne::Describe(engine::TypeBuilder<FireOne>& b) {
    // Event lists call without arguments: the two directions by name.
    b.OpFn("LaunchRight", [](FireOne& f) { f.Launch(1); }).OpFn("LaunchLeft", [](FireOne& f) { f.Launch(-1); });
}

void FireOne::Awake() { rb = GetComponent<engine::Rigidbody2D>(); }

void FireOne::Launch(float dir) {
    // The timer is not restarted, so a second launch changes direction without prolonging the
    // flight.
    beginLaunch = true;
    direction = dir;
}

void FireOne::Update() {
    if (!beginLaunch) return;
    Move(direction);
    // A shot that meets the ground or a wall goes out there.
    // Its way ahead: the rest of its flight at its speed.
    const engine::Vec2 ahead{direction * speed * std::max(0.f, kFlightTime - timer), 0};
    if (beginLaunch && solid_.Met(engine(), transform().position().xy(), kSolidProbe, ahead)) {
        beginLaunch = false;
        engine().Destroy(gameObject());
    }
}

void FireOne::Move(float dir) {
    const float dt = engine().time().deltaTime;
    timer += dt;
    if (timer >= kFlightTime) {
        beginLaunch = false;
        engine().Destroy(gameObject());
        return;
    }
    if (engine::Rigidbody2D* body = rb.get()) body->SetVelocity({dir * speed, 0});
}

}  // namespace game
