#include "game/player/PlayerConllisions.h"

#include <string>

#include "game/Tags.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/Chapters.h"
#include "game/flow/PanelManager.h"
#include "game/player/KillerMark.h"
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
    if (hit_) return;  // already hit: nothing more touches the player in this life
    if (other->tag == tags::kDoghut) {
        HitBy(other);
        Invoke("GoDie", kMonsterDeathDelay);
    } else if (other->tag == tags::kDeathLine) {
        HitBy(other);
        Invoke("GoDie", kLineDeathDelay);
    }
}

void PlayerConllisions::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    engine::Log::Write(other->gameObject()->tag);
    if (hit_) return;
    if (other->gameObject()->tag == tags::kDeathLine) DieBy(*other->gameObject());
}

void PlayerConllisions::GoDie() {
    if (isDeading) return;
    HitBy(nullptr);  // a death without a touch before it still shows the hit
    if (anim) anim->SetTrigger("Die");
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayGameOver();
    const int chapter = ReadLevelNum();
    engine::Log::Write(std::to_string(chapter));
    // The panel's still first: it shows the hit look and the marked killer, not the puff.
    if (PanelManager* manager = PanelManagerFor(chapter)) manager->PushUIPanel("UILose");
    if (deathTemplate) {
        const engine::Vec2 at = rb ? rb->position() : transform().position().xy();
        engine().Instantiate(deathTemplate, {at.x, at.y, 0}, 0);
    }
    isDeading = true;
}

void PlayerConllisions::HitBy(engine::GameObject* killer) {
    if (hit_ || isDeading) return;
    hit_ = true;
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();
    if (engine::Rigidbody2D* body = rb.get()) {
        bodyTypeBeforeHit_ = static_cast<int>(body->bodyType());
        body->SetVelocity({0, 0});
        body->SetBodyType(engine::BodyType::Kinematic);
    }
    if (!anim) anim = GetComponent<engine::Animator>();
    if (engine::Animator* a = anim.get()) {
        // An "Idle" left over from the frames before would lead straight out of the hit look.
        a->ResetTrigger("Idle");
        a->Play("hit");
    }
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayHit();
    if (killer) killerMark_ = KillerMark::Mark(*killer);
}

void PlayerConllisions::DieBy(engine::GameObject& killer) {
    HitBy(&killer);
    GoDie();
}

void PlayerConllisions::EndHit() {
    if (hit_) {
        if (engine::Rigidbody2D* body = rb.get()) {
            body->SetBodyType(static_cast<engine::BodyType>(bodyTypeBeforeHit_));
            body->SetVelocity({0, 0});  // the new life starts standing, as it was held
        }
    }
    hit_ = false;
    if (KillerMark* m = killerMark_.get()) m->Clear();
    killerMark_ = {};
}

}  // namespace game
