/*
 * Flies a bolt along a horizontal direction and turns a player's touch into a delayed kill. Update
 * steps the body and then tests the edge, while the trigger callback remembers who was touched and
 * schedules MissFire, which removes the bolt and kills that object.
 */
#include "game/hazards/Hfire.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "game/Tags.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"

namespace game {

void Hfire::Describe(engine::TypeBuilder<Hfire>& b) {
    b.Op("MissFire", &Hfire::MissFire).Op("GoDestory", &Hfire::GoDestory);
}

void Hfire::InitDir(int dir) {
    if (dir != 0 && dir != 1) return;
    dirId = dir;
    dirVector = dir == 1 ? engine::Vec2{1, 0} : engine::Vec2{-1, 0};
    // Mirroring the x scale turns the picture with the flight; this replaces any scale set
    // earlier.
    transform().SetLocalScale({dir == 1 ? 1.f : -1.f, 1, 1});
}

void Hfire::Start() { rb = GetComponent<engine::Rigidbody2D>(); }

void Hfire::Update() {
    if (engine::Rigidbody2D* body = rb.get())
        body->MovePosition(body->position() + dirVector * (speed * engine().time().deltaTime));
    GoDestory();
}

void Hfire::GoDestory() {
    // The absolute value covers both sides, so 16.1 and -16.1 both remove the bolt.
    if (std::abs(transform().position().x) > kEdgeX) engine().Destroy(gameObject());
}

void Hfire::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || other->gameObject()->tag != tags::kPlayer) return;
    // The call goes by name, so this string must match the one registered in Describe.
    Invoke("MissFire", kKillDelay);
    player = other->gameObject();
}

void Hfire::MissFire() {
    engine().Destroy(gameObject());
    engine::GameObject* target = player.get();
    // The player may have gone during the delay.
    if (!target) return;
    if (auto* one = target->GetComponent<PlayerOne>())
        one->GoDie();
    else if (auto* four = target->GetComponent<PlayerConllisions>())
        four->GoDie();
}

}  // namespace game
