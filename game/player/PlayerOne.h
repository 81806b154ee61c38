// PlayerOne: the player character of chapters one to three. It owns the player's motion: the
// on-screen joystick becomes horizontal speed, the "Jump" button a ground jump plus one air jump,
// and the body's vertical speed keeps the animation parameters in step. One player object is
// carried over from chapter to chapter.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"

namespace game {

class PlayerOne : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<PlayerOne>& b);

    // The live player. Tests false once its object is destroyed.
    static engine::Ref<PlayerOne> Instance;

    // Radius of the ground test around the foot marker, in world units.
    static constexpr float kGroundRadius = 0.2f;
    // The name of the on-screen joystick that steers the player.
    static constexpr const char* kJoystickName = "joystick";

    engine::Vec3 DefaultPosition;                // the position at start; respawn point without a checkpoint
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
    engine::Ref<engine::GameObject> mapManager;       // "PlayingTwo/MapManager", found at start; absent elsewhere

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

    // The jump phase: 1 = the next jump must start from the ground, 2 = one air jump is available.
    int32_t jumpPhase() const { return extraJump; }

    // Creation: a newcomer removes itself while a player is live; in chapter four the player
    // removes itself; otherwise the object is kept across scene loads.
    void Awake() override;
    // Each time the player becomes active: listens to the joystick.
    void OnEnable() override;
    // Once, in the first chapter scene that holds this player: fetches body parts, notes the start.
    void Start() override;
    // Every frame: keyboard jump (with last frame's ground test), ground test, animation.
    void Update() override;
    // When hidden or about to be destroyed: stops listening to the joystick.
    void OnDisable() override;
    // When the object is removed.
    void OnDestroy() override;

private:
    // Tuning, fixed at construction.
    float speed = 150;        // walking factor: speed = axis x * speed * physics step (units per second)
    float isRunSpeed = 20;    // added to speed when running
    float jumpForce = 6;      // vertical speed of every jump, units per second
    float horizontalmove = 0; // horizontal input value; nothing changes it
    int32_t extraJump = 1;    // jump phase, see jumpPhase()

    // Falling faster than this (units per second) ends the chance of an air jump.
    static constexpr float kAirJumpFallLimit = -2.f;
    // "Jumping" clears when falling faster than this, "HighJump" when faster than the second.
    static constexpr float kJumpingClearSpeed = -1.f;
    static constexpr float kHighJumpClearSpeed = -6.f;
    // Delay before the run speed applies in BeginRunAnim, seconds of scaled time.
    static constexpr float kRunDelay = 0.3f;

    // One step of the jump rule; `requested` is whether a jump is asked for now.
    void JumpStep(bool requested);
    // The keyboard jump, once per frame.
    void JumpExtra();
    // Overlap circle at the foot marker against the ground layers.
    bool GroundTest() const;
    void SwitchAnim();
    // Faces the sprite: scale (facedircetion, 1, 1).
    void ApplyFacing();
    float PhysicsStep() const;
};

}  // namespace game
