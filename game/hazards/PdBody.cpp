/*
 * Writes a colliding object's tag to the log; a contact without an object is skipped.
 */
#include "game/hazards/PdBody.h"

#include "engine/data/Log.h"

namespace game {

void PdBody::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject) return;
    engine::Log::Write("子节点：" + collision.gameObject->tag);
}

}  // namespace game
