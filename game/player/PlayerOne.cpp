#include "game/player/PlayerOne.h"

#include <cmath>

#include "game/Tags.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/Chapters.h"
#include "game/flow/ChapterOpening.h"
#include "game/flow/PanelManager.h"
#include "game/hazards/Knife.h"
#include "game/hazards/MapGone.h"
#include "game/hazards/Paodanone.h"
#include "game/player/KillerMark.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/GameManager.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SaveJsonFile.h"
#include "game/progress/SoundManager.h"

namespace game {

engine::Ref<PlayerOne> PlayerOne::Instance;

namespace {

void PlayHit() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayHit();
}

// Animator parameters set every frame, made once instead of on every call.
const std::string kJumping = "Jumping";
const std::string kHighJump = "HighJump";
const std::string kIdle = "Idle";
const std::string kRun = "Run";
const std::string kWalk = "Walk";

}  // namespace

// BeginRunAnim is bound through a lambda because it returns a sequence, which has to be handed to
// StartSequence to run.
void PlayerOne::Describe(engine::TypeBuilder<PlayerOne>& b) {
    b.Field("ground", &PlayerOne::ground)
        .Field("groundObject", &PlayerOne::groundObject)
        .Field("playerPs", &PlayerOne::playerPs)
        .Field("deathTemplate", &PlayerOne::deathTemplate)
        .Field("spritesArray", &PlayerOne::spritesArray)
        .Field("paodan", &PlayerOne::paodan)
        .Op("JumpMobile", &PlayerOne::JumpMobile)
        .Op("Pps", &PlayerOne::Pps)
        .Op("GoDie", &PlayerOne::GoDie)
        .Op("ResetPlayerDie", &PlayerOne::ResetPlayerDie)
        .Op("TimePause", &PlayerOne::TimePause)
        .OpFn("BeginRunAnim", [](PlayerOne& p) { p.StartSequence(p.BeginRunAnim()); });
}

void PlayerOne::Awake() {
    if (Instance && Instance.get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
    // A chapter scene settles which chapter this is before anything reads it.
    const int sceneChapter = ClaimChapterOfScene();
    if ((sceneChapter ? sceneChapter : ReadLevelNum()) == 4) {
        // Chapter four brings its own player body.
        engine().Destroy(gameObject());
        return;
    }
    engine().DontDestroyOnLoad(gameObject());
    sceneSeen_ = engine().SceneName();
    // Taken again at start; noted already here because the play panel may respawn the player
    // before this component's start, and without a checkpoint that respawn goes here.
    DefaultPosition = transform().position();
}

void PlayerOne::OnEnable() {
    // The handler captures a raw this, so the subscription must end before the object does;
    // OnDisable and OnDestroy both remove it under the same key.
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

PlayerOne::Carried PlayerOne::CarriedAction(std::string_view scene) {
    for (const CarriedRow& row : kCarried)
        if (scene == row.scene) return row.action;
    return Carried::Play;
}

void PlayerOne::FollowScene() {
    const std::string& scene = engine().SceneName();
    // Called from both Update and FixedUpdate; whichever runs first in a new scene acts, and the
    // other returns here.
    if (scene == sceneSeen_) return;
    sceneSeen_ = scene;
    switch (CarriedAction(scene)) {
        case Carried::Leave: engine().Destroy(gameObject()); break;
        case Carried::Park: Park(); break;
        case Carried::Play: Unpark(); break;
    }
}

void PlayerOne::Park() {
    if (!parked_) {
        parked_ = true;
        CancelInvoke();  // a death on its way does not follow the player out of its chapter
        EndHit();
        std::vector<engine::GameObject*> stack{gameObject()};
        while (!stack.empty()) {
            engine::GameObject* o = stack.back();
            stack.pop_back();
            for (auto& c : o->components())
                if ((dynamic_cast<engine::SpriteRenderer*>(c.get()) || dynamic_cast<engine::ParticleSystem*>(c.get())) &&
                    c->enabled()) {
                    c->SetEnabled(false);
                    hidden_.push_back(c.get());
                }
            for (engine::GameObject* k : o->children()) stack.push_back(k);
        }
    }
    // Every time: a scene load sets the world's gravity, which wakes every body.
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();
    if (engine::Rigidbody2D* body = rb.get()) {
        body->SetVelocity({0, 0});
        body->Sleep();
    }
}

void PlayerOne::Unpark() {
    if (!parked_) return;
    parked_ = false;
    for (engine::Behaviour* c : hidden_)
        if (c->alive()) c->SetEnabled(true);
    hidden_.clear();
    if (engine::Rigidbody2D* body = rb.get()) body->WakeUp();
}

void PlayerOne::FixedUpdate() { FollowScene(); }

void PlayerOne::Update() {
    FollowScene();
    if (parked_ || hit_) return;  // hit: held still in its hit look until the respawn
    JumpExtra();
    const bool wasGround = isGround;
    isGround = GroundTest();
    // A waiting press jumps on the frame the ground is found, not one frame later.
    if (isGround && !wasGround && jumpWindows_.Buffered()) JumpStep(false);
    const float vy = rb ? rb->velocity().y : 0.f;
    jumpWindows_.Tick(engine().time().deltaTime, isGround, isGround && extraJump == 1 && vy <= 0);
    SwitchAnim();
}

float PlayerOne::PhysicsStep() const { return engine().time().fixedDeltaTime; }

bool PlayerOne::GroundTest() {
    engine::GameObject* foot = groundObject.get();
    if (!foot) return false;
    return GroundAt(foot->transform().position().xy(), kGroundRadius, ground);
}

void PlayerOne::JumpStep(bool requested) {
    engine::Rigidbody2D* body = rb.get();
    if (!body || hit_) return;
    float vy = body->velocity().y;
    // Landed (standing, or carried down by a sinking floor), or falling too fast for the air jump.
    if (vy == 0 || vy < kAirJumpFallLimit || (isGround && vy < 0)) extraJump = 1;
    // A press that found no jump a moment ago is tried again every frame until its window ends.
    const bool buffered = jumpWindows_.Buffered();
    if (!requested && !buffered) return;
    if (extraJump == 1 && jumpWindows_.CanJumpFromGround(isGround)) {
        // Ground jump: straight up, cancelling any horizontal speed, with sound and dust.
        if (SoundManager* s = SoundManager::Instance.get()) s->PlayJump();
        body->SetVelocity({0, jumpForce});
        extraJump = 2;
        jumpWindows_.Jumped();
        if (anim) anim->SetBool("Jumping", true);
        Pps();
    } else if (extraJump == 2 && !isGround) {
        // Air jump: silent, no dust.
        body->SetVelocity({0, jumpForce});
        extraJump = 1;
        jumpWindows_.Jumped();
        if (anim) {
            anim->SetBool("Jumping", false);
            anim->SetBool("HighJump", true);
        }
    } else if (requested) {
        jumpWindows_.Pressed();
    }
}

void PlayerOne::JumpExtra() {
    JumpStep(engine().input().GetButtonDown("Jump") && engine().time().frameCount != respawnFrame_);
}

void PlayerOne::JumpMobile() { JumpStep(true); }

void PlayerOne::SwitchAnim() {
    engine::Animator* a = anim.get();
    if (!a) return;
    float vy = rb ? rb->velocity().y : 0.f;
    if (a->GetBool(kJumping) && vy < kJumpingClearSpeed) a->SetBool(kJumping, false);
    if (a->GetBool(kHighJump) && (vy < kHighJumpClearSpeed || isGround)) a->SetBool(kHighJump, false);
    if (horizontalmove == 0) {
        a->SetTrigger(kIdle);
        a->SetBool(kRun, false);
    }
}

void PlayerOne::Pps() {
    if (engine::ParticleSystem* ps = playerPs.get()) ps->Play();
}

// A facing of 0 would give the sprite no width, so callers make sure it is -1 or 1 first.
void PlayerOne::ApplyFacing() { transform().SetLocalScale({facedircetion, 1, 1}); }

void PlayerOne::OnJoystickMove(const engine::JoystickMove& move) {
    if (move.joystickName != kJoystickName || parked_ || hit_) return;
    if (move.axis.x == 0 && move.axis.y == 0) {
        // A release keeps the speed; it only puts the facing back.
        if (facedircetion != 0) ApplyFacing();
        return;
    }
    // Every frame the stick is held: each handle is looked up once.
    engine::Rigidbody2D* body = rb.get();
    if (!body) {
        rb = GetComponent<engine::Rigidbody2D>();
        body = rb.get();
    }
    if (body) body->SetVelocity({move.axis.x * speed * PhysicsStep(), body->velocity().y});
    if (engine::Animator* a = anim.get()) {
        a->SetFloat(kWalk, std::fabs(move.axis.x));
        a->SetBool(kRun, false);
    }
    facedircetion = move.axis.x < 0 ? -1.f : 1.f;
    ApplyFacing();
}

engine::Sequence PlayerOne::BeginRunAnim() {
    if (anim) anim->SetFloat("Walk", std::fabs(facedircetion));
    co_await engine::Wait{kRunDelay};
    // Checked again after the wait, since the components may have gone in the meantime.
    if (anim) anim->SetBool("Run", true);
    if (engine::Rigidbody2D* body = rb.get())
        body->SetVelocity({PhysicsStep() * horizontalmove * (speed + isRunSpeed), body->velocity().y});
}

void PlayerOne::Jump() {
    engine::Rigidbody2D* body = rb.get();
    engine::CircleCollider2D* c = coll.get();
    if (!body || !c) return;
    // Asks the collider for its contacts instead of using isGround, and leaves extraJump alone, so
    // at phase 1 no air jump follows this jump.
    if (engine().input().GetButton("Jump") && c->IsTouchingLayers(ground)) {
        body->SetVelocity({0, jumpForce});
        if (anim) anim->SetBool("Jumping", true);
    }
}

// ---------------------------------------------------------------- death and respawn

void PlayerOne::GoDie() {
    if (isDeading) return;
    engine::Log::Write(std::string("开始死亡了》》》》》》》》》》》》》》》》》》》》》》》") + engine::BoolText(isDeading));
    HitBy(nullptr);  // a death without a touch before it (a hazard's direct call) still shows the hit
    if (anim) anim->SetTrigger("Die");
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayGameOver();
    // Chapters one to three only: chapter four has its own body and death entry.
    const int chapter = ReadLevelNum();
    PanelManager* manager = chapter >= 1 && chapter <= 3 ? PanelManagerFor(chapter) : nullptr;
    // The panel takes its still of the world first, so the still shows the hit look and the
    // marked killer rather than the puff over them.
    if (manager) manager->PushUIPanel("UILose");
    if (deathTemplate) {
        // The effect goes to the scene root, where the body is now, and removes itself.
        const engine::Vec2 at = rb ? rb->position() : transform().position().xy();
        engine().Instantiate(deathTemplate, {at.x, at.y, 0}, 0);
    }
    isDeading = true;
}

void PlayerOne::HitBy(engine::GameObject* killer) {
    if (hit_ || isDeading || parked_) return;
    hit_ = true;
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();
    if (engine::Rigidbody2D* body = rb.get()) {
        // Held where it was hit: no gravity, no push, no slide.
        bodyTypeBeforeHit_ = body->bodyType();
        body->SetVelocity({0, 0});
        body->SetBodyType(engine::BodyType::Kinematic);
    }
    if (!anim) anim = GetComponent<engine::Animator>();
    if (engine::Animator* a = anim.get()) {
        // An "Idle" left over from the frames before would lead straight out of the hit look.
        a->ResetTrigger("Idle");
        a->Play(kHitState);
    }
    PlayHit();
    if (killer) killerMark_ = KillerMark::Mark(*killer);
}

void PlayerOne::DieBy(engine::GameObject& killer) {
    HitBy(&killer);
    GoDie();
}

void PlayerOne::EndHit() {
    if (hit_) {
        if (engine::Rigidbody2D* body = rb.get()) {
            body->SetBodyType(bodyTypeBeforeHit_);
            body->SetVelocity({0, 0});  // the new life starts standing, as it was held
        }
    }
    hit_ = false;
    if (KillerMark* m = killerMark_.get()) m->Clear();
    killerMark_ = {};
}

void PlayerOne::ResetPlayer(const std::string& fileName) {
    engine::Log::Write("开始重置玩家了");
    engine::Log::Write(engine::BoolText(gameObject()->activeSelf()));
    if (anim) anim->SetTrigger("Idle");
    if (!gameObject()->activeInHierarchy()) gameObject()->SetActive(true);
    if (auto record = SaveJsonFile::ReadJsonObject<GuanKaBean>(fileName)) {
        transform().SetPosition({record->x, record->y, record->z});
        // Fetched here: a respawn may come before this component's start.
        if (auto* a = GetComponent<engine::Animator>()) a->SetTrigger("Idle");
    } else {
        transform().SetPosition(DefaultPosition);
    }
    // A new life starts standing: the speed it died with would carry it off the checkpoint.
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();
    if (engine::Rigidbody2D* body = rb.get()) {
        body->SetVelocity({0, 0});
        body->SetAngularVelocity(0);
    }
    // A new life: the one-shot traps are armed again and the player can die again.
    EndHit();
    jumpWindows_.Clear();
    respawnFrame_ = engine().time().frameCount;
    paodanIndex = 1;
    activeFlag = false;
    isDeading = false;
}

void PlayerOne::ResetPlayerDie() {
    if (anim) anim->SetTrigger("Idle");
    // Deactivating runs OnDisable, so joystick moves are not heard until ResetPlayer activates the
    // object again.
    gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- contacts

void PlayerOne::OnCollisionEnter2D(const engine::Collision2D& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other) return;
    engine::Log::Write(other->tag);
    if (hit_) return;  // already hit: nothing more touches the player in this life
    const std::string& tag = other->tag;
    if (tag == tags::kMonsterOne || tag == tags::kMonsterTwoSnake) {
        MonsterContact(*other);
    } else if (tag == tags::kJingji) {
        ThornContact(*other);
    } else if (tag == tags::kBee || tag == tags::kHuoyan || tag == tags::kDeathLine) {
        HitBy(other);
        Invoke("GoDie", kDeathDelay);
    } else if (tag == tags::kGobanner) {
        BannerContact(*other);
    } else if (tag == tags::kKnife) {
        KnifeStart(*other);
    }
}

void PlayerOne::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    engine::GameObject* zone = other->gameObject();
    engine::Log::Write(zone->tag);
    if (hit_) return;
    const std::string& tag = zone->tag;
    if (tag == tags::kDeathLine) {
        DieBy(*zone);
    } else if (tag == tags::kMushRoomTimeHq) {
        // A mushroom item: harmless to the player.
    } else if (tag == tags::kEmptyArea) {
        TrapZone(*zone);
    } else if (tag == tags::kJingji) {
        GrassTrigger(*zone);
    } else if (tag == tags::kPaodan || tag == tags::kPaodantwo) {
        HitBy(zone);
        Invoke("GoDie", kShellDeathDelay);
    } else if (tag == tags::kKonglong) {
        HitBy(zone);
        Invoke("GoDie", kDeathDelay);
    } else if (tag == tags::kKnife) {
        KnifeStart(*zone);
    }
}

void PlayerOne::MonsterContact(const engine::GameObject& monster) {
    engine::Rigidbody2D* body = rb.get();
    const float vy = body ? body->velocity().y : 0.f;
    if (vy <= 0 && !isGround) {
        engine::Log::Write("踩到怪物头上了，弹起来");
        if (body) body->SetVelocity({0, jumpForce});
        // A bounce counts as a ground jump: the air jump is there after it.
        extraJump = 2;
        jumpWindows_.Jumped();
        if (anim) anim->SetBool("Jumping", true);
    } else {
        const float x = transform().position().x;
        const float monsterX = monster.transform().position().x;
        // A side hit pushes the player away from the monster; it does not end the life.
        float push = 0;
        if (x < monsterX) {
            engine::Log::Write("从左边撞到怪物了，被弹回去");
            push = -kSideHitPush;
        } else if (x > monsterX) {
            engine::Log::Write("从右边撞到怪物了，被弹回去");
            push = kSideHitPush;
        }
        if (push != 0) {
            if (body) body->SetVelocity({push, body->velocity().y});
            if (anim) anim->SetTrigger("Die");
        }
    }
    PlayHit();
}

void PlayerOne::ThornContact(engine::GameObject& thorn) {
    if (thorn.name == "yun" && !spritesArray.empty()) {
        if (auto* look = thorn.GetComponent<engine::SpriteRenderer>()) look->sprite = spritesArray.front();
    }
    HitBy(&thorn);
    Invoke("GoDie", kDeathDelay);
}

void PlayerOne::BannerContact(engine::GameObject& banner) {
    if (banner.transform().position().y > transform().position().y) {
        HitBy(&banner);
        Invoke("GoDie", kBannerDeathDelay);
    } else {
        PlayHit();  // a bump from above: harmless
    }
}

void PlayerOne::KnifeStart(engine::GameObject& knifeTrigger) {
    PlayHit();
    // The trigger hangs under its knife, as the knife's child.
    if (engine::GameObject* knife = knifeTrigger.parent())
        if (auto* k = knife->GetComponent<Knife>()) k->BeginMove();
}

const PlayerOne::Zone* PlayerOne::ZoneAt(float x) {
    // Both bounds are exclusive, so neighbouring windows never overlap: 82.5 picks the 82 to 83
    // row, while exactly 82 belongs to neither side.
    for (const Zone& z : kZones)
        if (x > z.from && x < z.to) return &z;
    return nullptr;
}

ScenePath* PlayerOne::ZonePath(const char* path) {
    for (ScenePath& p : zonePaths_)
        if (p.path() == path) return &p;
    // Growing a deque at its end does not move existing elements, so pointers returned earlier
    // stay valid.
    return &zonePaths_.emplace_back(path);
}

void PlayerOne::TrapZone(engine::GameObject& zone) {
    const engine::Vec3 at = zone.transform().position();
    const Zone* z = ZoneAt(at.x);
    if (!z) return;
    switch (z->action) {
        case ZoneAction::Reveal: ZonePath(z->path)->SetActive(true); break;
        case ZoneAction::RevealOncePerLife:
            // The flag is spent only when the target is shown, and ResetPlayer clears it.
            if (activeFlag) break;
            ZonePath(z->path)->SetActive(true);
            activeFlag = true;
            break;
        case ZoneAction::RevealFromBelow:
            // A zone at height 3 shows its target to a player at height 1; a player level with it
            // or higher gets nothing, and can still trigger it later.
            if (at.y > transform().position().y) ZonePath(z->path)->SetActive(true);
            break;
        case ZoneAction::Cannonball:
            // This row's path is nullptr, so it must not reach ZonePath.
            if (paodanIndex != 0) FireCannonball();
            break;
        case ZoneAction::SinkMap:
            if (engine::GameObject* piece = ZonePath(z->path)->Find())
                if (auto* sinking = piece->GetComponent<MapGone>()) sinking->canMove = true;
            break;
    }
}

void PlayerOne::FireCannonball() {
    if (!paodan) return;
    // Looked up now: a player carried in from chapter one started before chapter two's panel.
    mapManager = engine().FindByPath("PlayingTwo/MapManager");
    engine::GameObject* ball = engine().Instantiate(paodan, kCannonballFrom, 0);
    paodanIndex = 0;
    if (engine::GameObject* parent = mapManager.get()) ball->SetParent(parent);
    if (auto* look = ball->GetComponent<engine::SpriteRenderer>()) look->sortingOrder = 0;
    if (auto* shell = ball->GetComponent<Paodanone>()) {
        shell->speed = kCannonballSpeed;
        shell->SetDirection(0, 1);
    }
}

void PlayerOne::GrassTrigger(engine::GameObject& grass) {
    // The tag is shared with thorns, so the name picks out the grass.
    if (grass.name != "grass") return;
    const float x = grass.transform().position().x;
    // Grass at x = 88.5 releases the bee; at exactly 88 or 89 it does not.
    if (x > kGrassFrom && x < kGrassTo) ZonePath(kHiddenBee)->SetActive(true);
}

void PlayerOne::TimePause() {
    if (GameManager* m = GameManager::Instance.get()) m->timePause = true;
}

}  // namespace game
