/*
 * Turns contacts with deadly tags into one death per life. Solid contacts schedule GoDie by name
 * after a delay, while a trigger calls it directly, so several calls can arrive for the same life.
 * isDeading lets the first one through, and it stays set until a respawn clears it from outside.
 */
#include "game/player/PlayerConllisions.h"

#include <string>

#include "game/Tags.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/Chapters.h"
#include "game/flow/PanelManager.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SoundManager.h"

namespace game {

void PlayerConllisions::Describe(engine::TypeBuilder<PlayerConllisions>& b) {
    b.Field("deathTemplate", &PlayerConllisions::deathTemplate).Op("GoDie", &PlayerConllisions::GoDie);
}

void PlayerConllisions::Awake() { Instance = this; }

void PlayerConllisions::Start() {
    anim = GetComponent<engine::Animator>();
    rb = GetComponent<engine::Rigidbody2D>();
}

void PlayerConllisions::OnCollisionEnter2D(const engine::Collision2D& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other) return;
    engine::Log::Write(other->tag);
    if (other->tag == tags::kDoghut) {
        // Uses the name GoDie is registered under in Describe; further contacts during the wait
        // schedule further calls.
        Invoke("GoDie", kMonsterDeathDelay);
        if (SoundManager* s = SoundManager::Instance.get()) s->PlayHit();
    } else if (other->tag == tags::kDeathLine) {
        Invoke("GoDie", kLineDeathDelay);
    }
}

void PlayerConllisions::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    engine::Log::Write(other->gameObject()->tag);
    if (other->gameObject()->tag == tags::kDeathLine) GoDie();
}

void PlayerConllisions::GoDie() {
    if (isDeading) return;
    if (anim) anim->SetTrigger("Die");
    if (deathTemplate) {
        // The transform stands in when no body was fetched; depth is always set to 0.
        const engine::Vec2 at = rb ? rb->position() : transform().position().xy();
        engine().Instantiate(deathTemplate, {at.x, at.y, 0}, 0);
    }
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayGameOver();
    const int chapter = ReadLevelNum();
    engine::Log::Write(std::to_string(chapter));
    // Without a manager for the chapter no panel appears, but the death is still latched below.
    if (PanelManager* manager = PanelManagerFor(chapter)) manager->PushUIPanel("UILose");
    isDeading = true;
}

}  // namespace game
