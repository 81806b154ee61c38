/*
 * Turns the horizontal axis and the jump button into motion for one physics body. FixedUpdate
 * samples the axis and sets the walking speed; Update handles the jump, the ground test and the
 * animator, using the axis value the last physics step left. Both do nothing while the contact
 * handler on the same object reports a hit. ResetPlayer starts the next life at the checkpoint and
 * lifts that hold.
 */
#include "game/player/Player.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/player/PlayerConllisions.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/SaveJsonFile.h"
#include "game/progress/SoundManager.h"

namespace game {

void Player::Describe(engine::TypeBuilder<Player>& b) {
    b.Field("groundObject", &Player::groundObject).Field("ground", &Player::ground);
}

void Player::Awake() { Instance = this; }

void Player::Start() {
    rb = GetComponent<engine::Rigidbody2D>();
    coll = GetComponent<engine::CircleCollider2D>();
    anim = GetComponent<engine::Animator>();
}

// Without a handler the lookup repeats on each call and the answer is false, so the body stays
// controllable.
bool Player::HeldByHit() const {
    PlayerConllisions* contacts = contacts_.get();
    if (!contacts) {
        contacts = GetComponent<PlayerConllisions>();
        contacts_ = contacts;
    }
    return contacts && contacts->hit();
}

void Player::Update() {
    if (HeldByHit()) return;  // the fatal touch holds the body still until the respawn
    engine::Input& input = engine().input();

    // 1. Jump, on the ground test of the previous frame. This body's jump points down.
    if (input.GetButtonDown("Jump") && isGround) {
        if (SoundManager::Instance) SoundManager::Instance->PlayJump();
        if (rb) rb->SetVelocity({0, -jumpForce});
        if (anim) anim->SetBool("Jumping", true);
    }

    // 2. Ground test around the foot marker.
    if (groundObject) {
        const engine::Vec2 foot = groundObject->transform().position().xy();
        // With no foot marker isGround keeps its last value.
        isGround = ground_.Overlaps(engine(), foot, kGroundRadius, ground);
    }

    // 3. Animation.
    if (anim) {
        if (anim->GetBool("Jumping")) {
            if (rb && rb->velocity().y == 0) anim->SetBool("Jumping", false);
            if (horizontalmove != 0) anim->SetBool("Jumping", false);
        }
        if (horizontalmove == 0) anim->SetTrigger("Idle");
    }
}

void Player::FixedUpdate() {
    if (HeldByHit()) return;
    engine::Input& input = engine().input();
    horizontalmove = input.GetAxis("Horizontal");
    facedircetion = input.GetAxisRaw("Horizontal");

    // At zero input the horizontal speed is left as it is, not set to 0.
    if (horizontalmove != 0) {
        // The body walks against the input.
        if (rb) {
            const float step = engine().time().fixedDeltaTime;
            // Input 0.5 with a 0.02 s step gives -(0.5 * 130 * 0.02) = -1.3.
            rb->SetVelocity({-(horizontalmove * speed * step), rb->velocity().y});
        }
        if (anim) anim->SetFloat("Walk", std::fabs(facedircetion));
    }
    // Zero is skipped because an x scale of 0 would flatten the body.
    if (facedircetion != 0) transform().SetLocalScale({facedircetion, 1, 1});
}

void Player::ResetPlayer(const std::string& fileName) {
    if (auto record = SaveJsonFile::ReadJsonObject<GuanKaBean>(fileName))
        transform().SetPosition({record->x, record->y, record->z});
    if (PlayerConllisions::Instance) {
        PlayerConllisions::Instance->EndHit();
        // EndHit leaves this latch set, and GoDie returns early while it is.
        PlayerConllisions::Instance->isDeading = false;
    }
    // A new life starts standing, whatever it died of.
    if (rb) {
        rb->SetVelocity({0, 0});
        rb->SetAngularVelocity(0);
    }
}

}  // namespace game
