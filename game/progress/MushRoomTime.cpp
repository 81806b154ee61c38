/*
 * Lets a mushroom rise for a limited time and turns the player's touch into a checkpoint.
 * BeginMove only sets a flag; Update then calls Move each frame, and Move counts time until the
 * rise is over. The touch works whether or not the mushroom ever rose.
 */
#include "game/progress/MushRoomTime.h"

#include "game/Tags.h"
#include "engine/core/Engine.h"
#include "game/progress/CheckpointToast.h"
#include "game/progress/CheckpointWindows.h"

namespace game {

void MushRoomTime::Describe(engine::TypeBuilder<MushRoomTime>& b) {
    b.Field("speed", &MushRoomTime::speed)
        .Field("time", &MushRoomTime::time)
        .Field("count", &MushRoomTime::count)
        .Field("canMove", &MushRoomTime::canMove)
        .Op("BeginMove", &MushRoomTime::BeginMove);
}

const MushRoomTime::Window* MushRoomTime::WindowFor(int chapter, float x) {
    for (const Window& w : kWindows)
        if (w.chapter == chapter && InOpenWindow(x, w.above, w.below)) return &w;
    return nullptr;
}

void MushRoomTime::Update() {
    if (canMove) Move();
}

void MushRoomTime::Move() {
    const float dt = engine().time().deltaTime;
    count += dt;
    // The frame that takes count past time moves nothing, so with the defaults the rise stays
    // within 0.4 units; canMove remains set.
    if (count > time) return;
    const engine::Vec2 up = transform().up();
    transform().SetPosition(transform().position() + engine::Vec3(up * (speed * dt)));
}

void MushRoomTime::BeginMove() { canMove = true; }

void MushRoomTime::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || other->tag() != tags::kPlayer) return;
    const int chapter = GetLevelNum();
    // Taken at the touch, so any height risen goes into the respawn y.
    const engine::Vec3 at = transform().position();
    // A failed write is logged by the store; the mushroom goes all the same.
    if (const Window* w = WindowFor(chapter, at.x))
        WriteCheckpoint(chapter, w->node, w->x, at.y + w->yOffset, at.z, [](bool ok) {
            if (ok) AnnounceCheckpoint();
        });
    engine().Destroy(gameObject());
}

}  // namespace game
