// PlayerConllisions: the chapter-four player's contact handler and death entry.
#pragma once
#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class Animator;
class Collider2D;
class Rigidbody2D;
}  // namespace engine

namespace game {

class KillerMark;

class PlayerConllisions : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<PlayerConllisions>& b);

    // The chapter-four player's handler: the one created last.
    static inline engine::Ref<PlayerConllisions> Instance;

    engine::Ref<engine::Animator> anim;  // fetched at start
    engine::TemplateRef deathTemplate;   // scene-set: death effect copied where the player dies
    engine::Ref<engine::Rigidbody2D> rb;  // fetched at start
    // Death latch of chapter four: set by a death, cleared by a respawn or a replay.
    bool isDeading = false;

    // The death entry of chapter four: "Die", the death effect, the game-over sound and the
    // failure panel on the manager of the chapter in "level_num". Once per life.
    void GoDie();
    // The fatal touch, on its frame: the body stops where it is, shows its hit look, the hit
    // sound plays and `killer` (if any) flashes; the death follows. Once per life.
    void HitBy(engine::GameObject* killer);
    // A hazard that kills at once: the fatal touch by `killer`, then the death.
    void DieBy(engine::GameObject& killer);
    // Whether the fatal touch of this life has come; the body ignores its controls meanwhile.
    bool hit() const { return hit_; }
    // The respawn: the body moves again and the killer's mark goes.
    void EndHit();

    // Creation: becomes the instance.
    void Awake() override;
    // Fetches the animation state machine and the body.
    void Start() override;
    // Deadly tags: "Doghut" and "DeathLine", each after its own short delay.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    // A "DeathLine" trigger kills at once.
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    // Seconds of scaled time between a deadly solid contact and the death.
    static constexpr float kMonsterDeathDelay = 0.2f;
    static constexpr float kLineDeathDelay = 0.1f;

    bool hit_ = false;
    int bodyTypeBeforeHit_ = 0;
    engine::Ref<KillerMark> killerMark_;
};

}  // namespace game
