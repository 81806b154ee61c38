#include "game/player/PlayerOne.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SoundManager.h"

namespace game {

engine::Ref<PlayerOne> PlayerOne::Instance;

void PlayerOne::Describe(engine::TypeBuilder<PlayerOne>& b) {
    b.Field("ground", &PlayerOne::ground)
        .Field("groundObject", &PlayerOne::groundObject)
        .Field("playerPs", &PlayerOne::playerPs)
        .Field("deathTemplate", &PlayerOne::deathTemplate)
        .Field("spritesArray", &PlayerOne::spritesArray)
        .Field("paodan", &PlayerOne::paodan)
        .Op("JumpMobile", &PlayerOne::JumpMobile)
        .Op("Pps", &PlayerOne::Pps)
        .OpFn("BeginRunAnim", [](PlayerOne& p) { p.StartSequence(p.BeginRunAnim()); });
}

void PlayerOne::Awake() {
    if (Instance && Instance.get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
    if (engine().prefs().GetInt(keys::kLevelNum) == 4) {
        // Chapter four brings its own player body.
        engine().Destroy(gameObject());
        return;
    }
    engine().DontDestroyOnLoad(gameObject());
}

void PlayerOne::OnEnable() {
    engine().input().SubscribeJoystickMove(this, [this](const engine::JoystickMove& m) { OnJoystickMove(m); });
}

void PlayerOne::OnDisable() { engine().input().Unsubscribe(this); }

void PlayerOne::OnDestroy() { engine().input().Unsubscribe(this); }

void PlayerOne::Start() {
    rb = GetComponent<engine::Rigidbody2D>();
    coll = GetComponent<engine::CircleCollider2D>();
    anim = GetComponent<engine::Animator>();
    mapManager = engine().FindByPath("PlayingTwo/MapManager");
    DefaultPosition = transform().position();
}

void PlayerOne::Update() {
    JumpExtra();
    isGround = GroundTest();
    SwitchAnim();
}

float PlayerOne::PhysicsStep() const { return engine().time().fixedDeltaTime; }

bool PlayerOne::GroundTest() const {
    engine::GameObject* foot = groundObject.get();
    if (!foot) return false;
    return engine().physics().OverlapCircle(foot->transform().position().xy(), kGroundRadius, ground) != nullptr;
}

void PlayerOne::JumpStep(bool requested) {
    engine::Rigidbody2D* body = rb.get();
    if (!body) return;
    float vy = body->velocity().y;
    if (vy == 0 || vy < kAirJumpFallLimit) extraJump = 1;
    if (!requested) return;
    if (extraJump == 1 && isGround) {
        // Ground jump: straight up, cancelling any horizontal speed, with sound and dust.
        if (SoundManager* s = SoundManager::Instance.get()) s->PlayJump();
        body->SetVelocity({0, jumpForce});
        extraJump = 2;
        if (anim) anim->SetBool("Jumping", true);
        Pps();
    } else if (extraJump == 2 && !isGround) {
        // Air jump: silent, no dust.
        body->SetVelocity({0, jumpForce});
        extraJump = 1;
        if (anim) {
            anim->SetBool("Jumping", false);
            anim->SetBool("HighJump", true);
        }
    }
}

void PlayerOne::JumpExtra() { JumpStep(engine().input().GetButtonDown("Jump")); }

void PlayerOne::JumpMobile() { JumpStep(true); }

void PlayerOne::SwitchAnim() {
    engine::Animator* a = anim.get();
    if (!a) return;
    float vy = rb ? rb->velocity().y : 0.f;
    if (a->GetBool("Jumping") && vy < kJumpingClearSpeed) a->SetBool("Jumping", false);
    if (a->GetBool("HighJump") && (vy < kHighJumpClearSpeed || isGround)) a->SetBool("HighJump", false);
    if (horizontalmove == 0) {
        a->SetTrigger("Idle");
        a->SetBool("Run", false);
    }
}

void PlayerOne::Pps() {
    if (engine::ParticleSystem* ps = playerPs.get()) ps->Play();
}

void PlayerOne::ApplyFacing() { transform().SetLocalScale({facedircetion, 1, 1}); }

void PlayerOne::OnJoystickMove(const engine::JoystickMove& move) {
    if (move.joystickName != kJoystickName) return;
    if (move.axis.x == 0 && move.axis.y == 0) {
        // A release keeps the speed; it only puts the facing back.
        if (facedircetion != 0) ApplyFacing();
        return;
    }
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();
    if (engine::Rigidbody2D* body = rb.get())
        body->SetVelocity({move.axis.x * speed * PhysicsStep(), body->velocity().y});
    if (anim) {
        anim->SetFloat("Walk", std::fabs(move.axis.x));
        anim->SetBool("Run", false);
    }
    facedircetion = move.axis.x < 0 ? -1.f : 1.f;
    ApplyFacing();
}

engine::Sequence PlayerOne::BeginRunAnim() {
    if (anim) anim->SetFloat("Walk", std::fabs(facedircetion));
    co_await engine::Wait{kRunDelay};
    if (anim) anim->SetBool("Run", true);
    if (engine::Rigidbody2D* body = rb.get())
        body->SetVelocity({PhysicsStep() * horizontalmove * (speed + isRunSpeed), body->velocity().y});
}

void PlayerOne::Jump() {
    engine::Rigidbody2D* body = rb.get();
    engine::CircleCollider2D* c = coll.get();
    if (!body || !c) return;
    if (engine().input().GetButton("Jump") && c->IsTouchingLayers(ground)) {
        body->SetVelocity({0, jumpForce});
        if (anim) anim->SetBool("Jumping", true);
    }
}

}  // namespace game
