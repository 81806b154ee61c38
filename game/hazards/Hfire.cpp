#include "game/hazards/Hfire.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "game/Tags.h"
#include "game/hazards/SolidGround.h"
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
    // The position is read once: the move above lands in the next step.
    const engine::Vec2 at = transform().position().xy();
    if (std::abs(at.x) > kEdgeX) engine().Destroy(gameObject());
    // Its way ahead: to the playfield's edge in its direction.
    const float left = std::max(0.f, kEdgeX - at.x * dirVector.x);
    if (gameObject()->destroyed() || !solid_.Met(engine(), at, kSolidProbe, dirVector * left)) return;
    // Into a wall or a floor: the bolt goes out there; one that touched the player kills now.
    if (player)
        MissFire();
    else
        engine().Destroy(gameObject());
}

void Hfire::GoDestory() {
    // The absolute value covers both sides, so 16.1 and -16.1 both remove the bolt.
    if (std::abs(transform().position().x) > kEdgeX) engine().Destroy(gameObject());
}

void Hfire::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || other->gameObject()->tag != tags::kPlayer) return;
    Invoke("MissFire", kKillDelay);
    player = other->gameObject();
    // The touch is the fatal moment: the player stops on it and this bolt is marked.
    if (auto* one = player->GetComponent<PlayerOne>())
        one->HitBy(gameObject());
    else if (auto* four = player->GetComponent<PlayerConllisions>())
        four->HitBy(gameObject());
}

void Hfire::MissFire() {
    // The death first: the failure panel's still shows the bolt before it goes.
    if (engine::GameObject* target = player.get()) {
        if (auto* one = target->GetComponent<PlayerOne>())
            one->GoDie();
        else if (auto* four = target->GetComponent<PlayerConllisions>())
            four->GoDie();
    }
    engine().Destroy(gameObject());
}

}  // namespace game
