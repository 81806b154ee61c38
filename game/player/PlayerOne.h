// PlayerOne: the player character of chapters one to three. It owns the player's motion: the
// on-screen joystick becomes horizontal speed, the "Jump" button a ground jump plus one air jump,
// and the body's vertical speed keeps the animation parameters in step. It also reacts to what
// the player touches, runs the death (once per life) and the respawn at the checkpoint. One
// player object is carried over from chapter to chapter.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/ScenePath.h"
#include "game/player/GroundCircle.h"
#include "game/player/JumpWindows.h"

namespace game {

class KillerMark;

class PlayerOne : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<PlayerOne>& b);

    // The live player. Tests false once its object is destroyed.
    static engine::Ref<PlayerOne> Instance;

    // Radius of the ground test around the foot marker, in world units.
    static constexpr float kGroundRadius = 0.2f;
    // The name of the on-screen joystick that steers the player.
    static constexpr const char* kJoystickName = "joystick";

    engine::Vec3 DefaultPosition;                // the position at start (or creation, until then);
                                                 // respawn point without a checkpoint
    bool isDeading = false;                      // death latch: set when a death begins, cleared on respawn
    engine::Ref<engine::Rigidbody2D> rb;         // fetched at start
    engine::Ref<engine::CircleCollider2D> coll;  // fetched at start
    engine::Ref<engine::Animator> anim;          // fetched at start
    engine::LayerMask ground;                    // scene-set: the layers that count as ground
    float facedircetion = 0;                     // -1 left, +1 right, 0 before the first joystick move
    bool isGround = false;                       // result of the last ground test
    engine::Ref<engine::GameObject> groundObject;     // scene-set: foot marker, centre of the ground test
    engine::Ref<engine::ParticleSystem> playerPs;     // scene-set: dust played at each ground jump
    engine::TemplateRef deathTemplate;                // scene-set: death effect copied where the player dies
    std::vector<engine::SpriteRef> spritesArray;      // scene-set: [0] is the look of a thorn block that killed
    bool activeFlag = false;                          // one-shot latch of a trap zone
    int32_t paodanIndex = 1;                          // 1 until the scripted cannonball has been fired
    engine::TemplateRef paodan;                       // scene-set: the scripted cannonball
    engine::Ref<engine::GameObject> mapManager;       // "PlayingTwo/MapManager", found at start and at each firing

    // What an "EmptyArea" zone does, chosen by the zone's own x.
    enum class ZoneAction {
        Reveal,             // the target shows (every entry)
        RevealOncePerLife,  // the target shows, once per life (activeFlag)
        RevealFromBelow,    // the target shows when the zone lies higher than the player
        Cannonball,         // the scripted cannonball, once per life (paodanIndex)
        SinkMap,            // the target's MapGone starts to sink
    };
    struct Zone {
        float from;  // the open window from < x < to of the zone's x
        float to;
        ZoneAction action;
        const char* path;  // the target, a full scene path (none for the cannonball)
    };
    static constexpr std::array<Zone, 9> kZones{{
        {66, 68, ZoneAction::Reveal, "PlayingOne/Map/ResetObjectTwo/brickOne"},  // two units wide, the rest one
        {4, 5, ZoneAction::RevealOncePerLife, "PlayingTwo/Map/ResetObject/spriteone"},
        {81, 82, ZoneAction::Reveal, "PlayingTwo/Map/ResetObjectThree/brick1"},
        {82, 83, ZoneAction::RevealFromBelow, "PlayingTwo/Map/ResetObjectThree/brickone"},
        {84, 85, ZoneAction::RevealFromBelow, "PlayingTwo/Map/ResetObjectThree/brick2"},
        {86, 87, ZoneAction::RevealFromBelow, "PlayingTwo/Map/ResetObjectThree/brick3"},
        {87, 88, ZoneAction::Cannonball, nullptr},
        {90, 91, ZoneAction::SinkMap, "PlayingTwo/Grid/TilemapTwo"},
        {112, 113, ZoneAction::Reveal, "PlayingTwo/Map/ResetObjectThree/Jingji2"},
    }};
    // The zone whose window holds x, or nullptr (the zone does nothing).
    static const Zone* ZoneAt(float x);

    // The touch jump: one step of the jump rule for a single press.
    void JumpMobile();
    // Plays the dust effect (the on-screen jump button calls it on a ground jump).
    void Pps();
    // Handler of the touch controls' joystick move event; other joysticks are ignored.
    void OnJoystickMove(const engine::JoystickMove& move);
    // A timed sequence: "Walk" from the facing, then after 0.3 s "Run" and the running speed.
    engine::Sequence BeginRunAnim();
    // Held-button jump: while "Jump" is held and the collider touches ground, jump.
    void Jump();

    // The death entry of chapters one to three: "Die", the death effect where the body is, the
    // game-over sound and the failure panel on the chapter's manager. Once per life: does
    // nothing while isDeading is set. Hazards call it directly; contacts call it delayed.
    void GoDie();
    // The fatal touch, on its frame: the player stops where it is (its body held still, the
    // controls ignored), shows its hit look, the hit sound plays and `killer` (if any) flashes.
    // The death itself follows (GoDie, at once or after the contact's delay). Once per life.
    void HitBy(engine::GameObject* killer);
    // A hazard that kills at once: the fatal touch by `killer`, then the death.
    void DieBy(engine::GameObject& killer);
    // Whether the fatal touch of this life has come (until the respawn).
    bool hit() const { return hit_; }
    // Respawn: shows the player again at the checkpoint of `fileName` in the data folder (at
    // DefaultPosition without one) and re-arms the death latch and the one-shot traps.
    void ResetPlayer(const std::string& fileName);
    // Hide: idle, then the player object is deactivated (the play panel does this on pause).
    void ResetPlayerDie();
    // Lets the level timer of the scene's GameManager count from now on (a scene may bind it,
    // an animation event for example); nothing without a manager.
    void TimePause();

    // The jump phase: 1 = the next jump must start from the ground, 2 = one air jump is available.
    int32_t jumpPhase() const { return extraJump; }
    // Whether anything of `mask` overlaps the circle (Physics::OverlapCircle's answer). The
    // player's behaviours ask their ground tests here, so the frame's second ask costs nothing.
    bool GroundAt(engine::Vec2 centre, float radius, engine::LayerMask mask) {
        return ground_.Overlaps(engine(), centre, radius, mask);
    }

    // Creation: a newcomer removes itself while a player is live; in chapter four the player
    // removes itself; otherwise the object is kept across scene loads.
    void Awake() override;
    // Each time the player becomes active: listens to the joystick.
    void OnEnable() override;
    // Once, in the first chapter scene that holds this player: fetches body parts, notes the start.
    void Start() override;
    // Every frame: keyboard jump (with last frame's ground test), ground test, animation.
    void Update() override;
    // Every physics step, before the world steps: notices a new scene (see kCarried).
    void FixedUpdate() override;

    // What the player carried into a scene does there, by scene name; any other scene is a
    // chapter of this player, where it plays.
    enum class Carried { Play, Park, Leave };
    struct CarriedRow {
        const char* scene;
        Carried action;
    };
    static constexpr CarriedRow kCarried[] = {
        {"SceneFour", Carried::Leave},  // chapter four brings its own body: removed, never two "Player"s
        {"Start", Carried::Park},       // title and chapter select: kept alive but hidden and still,
        {"StartMenu", Carried::Park},   // its body asleep, instead of falling off screen for ever
    };
    static Carried CarriedAction(std::string_view scene);
    // Whether the player is parked (hidden, still, deaf to controls) in a scene that is not its own.
    bool parked() const { return parked_; }
    // When hidden or about to be destroyed: stops listening to the joystick.
    void OnDisable() override;
    // When the object is removed.
    void OnDestroy() override;
    // Contact tables: the other object's tag is logged, then the first matching row acts.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    // Tuning, fixed at construction.
    float speed = 150;        // walking factor: speed = axis x * speed * physics step (units per second)
    float isRunSpeed = 20;    // added to speed when running
    float jumpForce = 6;      // vertical speed of every jump, units per second
    float horizontalmove = 0; // horizontal input value; nothing changes it
    int32_t extraJump = 1;    // jump phase, see jumpPhase()

    // Falling faster than this (units per second) ends the chance of an air jump.
    static constexpr float kAirJumpFallLimit = -2.f;
    // The grace windows of the jump presses (walking off a ledge, pressing just before landing).
    JumpWindows jumpWindows_;
    // "Jumping" clears when falling faster than this, "HighJump" when faster than the second.
    static constexpr float kJumpingClearSpeed = -1.f;
    static constexpr float kHighJumpClearSpeed = -6.f;
    // Delay before the run speed applies in BeginRunAnim, seconds of scaled time.
    static constexpr float kRunDelay = 0.3f;
    // Delays between a deadly contact and the death, seconds of scaled time: thorns, bees, fire
    // and deadly lines; the dropping block; cannon shells.
    static constexpr float kDeathDelay = 0.4f;
    static constexpr float kBannerDeathDelay = 0.5f;
    static constexpr float kShellDeathDelay = 0.8f;
    // Horizontal speed a side hit by a monster gives, away from the monster (units per second).
    static constexpr float kSideHitPush = 2.f;

    // The fatal touch: set by HitBy, cleared by the respawn (and on leaving the chapter).
    bool hit_ = false;
    engine::BodyType bodyTypeBeforeHit_ = engine::BodyType::Dynamic;
    engine::Ref<KillerMark> killerMark_;
    // The frame of the last respawn: a jump press in it was the failure panel's replay.
    long respawnFrame_ = -1;
    // The hit look, a state of the player's animation that nothing else leads to.
    static constexpr const char* kHitState = "hit";
    // Gives the body back to the physics and puts the killer's colours back.
    void EndHit();

    std::string sceneSeen_;   // the scene this player last acted on
    bool parked_ = false;
    std::vector<engine::Behaviour*> hidden_;  // renderers switched off by Park, on again in Unpark
    // Acts on a scene change: plays, parks or leaves (kCarried).
    void FollowScene();
    void Park();
    void Unpark();

    // One step of the jump rule; `requested` is whether a jump is asked for now.
    void JumpStep(bool requested);
    // The keyboard jump, once per frame.
    void JumpExtra();
    // Overlap circle at the foot marker against the ground layers.
    bool GroundTest();
    GroundCircle ground_;
    void SwitchAnim();
    // Faces the sprite: scale (facedircetion, 1, 1).
    void ApplyFacing();
    float PhysicsStep() const;

    // The grass trigger's open x window, and the bee it lets out.
    static constexpr float kGrassFrom = 88.f;
    static constexpr float kGrassTo = 89.f;
    static constexpr const char* kHiddenBee = "PlayingOne/Map/ResetObjectTwo/beeeight";
    // The scripted cannonball: where it starts and how fast it rises.
    static constexpr engine::Vec3 kCannonballFrom{87.44f, -2.64f, 0.f};
    static constexpr float kCannonballSpeed = 5.f;

    // Rows of the contact tables.
    // A patrolling monster: bounce off its top, or be pushed away from its side.
    void MonsterContact(const engine::GameObject& monster);
    // A solid thorn: a thorn cloud shows its spiky look, and the player dies shortly after.
    void ThornContact(engine::GameObject& thorn);
    // The hidden dropping block: deadly only when it is above the player.
    void BannerContact(engine::GameObject& banner);
    // The trigger under a knife: the hit sound, and the knife it hangs under starts to drop.
    void KnifeStart(engine::GameObject& knifeTrigger);
    // An invisible "EmptyArea" zone: springs the scripted trap of its position (kZones).
    void TrapZone(engine::GameObject& zone);
    // A "Jingji" trigger: the grass at 88..89 lets the hidden bee out; other thorn triggers nothing.
    void GrassTrigger(engine::GameObject& grass);
    // The scripted cannonball: straight up from kCannonballFrom, into "PlayingTwo/MapManager" (looked
    // up as it fires) when there is one.
    void FireCannonball();
    // The handle of a zone's target path, made on first use and kept.
    ScenePath* ZonePath(const char* path);

    std::deque<ScenePath> zonePaths_;  // handles stay put as more are added
};

}  // namespace game
