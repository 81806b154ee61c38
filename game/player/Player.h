// Player: the chapter-four body, which walks against the horizontal input and jumps downward.
#pragma once
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "game/player/GroundCircle.h"

namespace engine {
class Animator;
class CircleCollider2D;
class Rigidbody2D;
}  // namespace engine

namespace game {

class PlayerConllisions;

class Player : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Player>& b);

    // The chapter-four player: the one created last.
    static inline engine::Ref<Player> Instance;

    engine::Ref<engine::Rigidbody2D> rb;         // fetched at start
    engine::Ref<engine::CircleCollider2D> coll;  // fetched at start
    engine::Ref<engine::Animator> anim;          // fetched at start: "Jumping", "Idle", "Walk"
    float horizontalmove = 0;                    // smoothed "Horizontal", read every physics step
    float facedircetion = 0;                     // raw "Horizontal", read every physics step
    bool isGround = false;                       // result of the last ground test
    engine::Ref<engine::GameObject> groundObject;  // foot marker, centre of the ground test (scene)
    engine::LayerMask ground;                      // layers that count as ground (scene)

    // Respawn: moves to the position of the checkpoint record in `fileName` of the data folder
    // (stays put without one), then clears the chapter-four death latch.
    void ResetPlayer(const std::string& fileName);

    // Creation: becomes the instance.
    void Awake() override;
    void Start() override;
    // Every frame: jump, ground test, animation.
    void Update() override;
    // Every physics step: walking.
    void FixedUpdate() override;

private:
    static constexpr float kGroundRadius = 0.2f;  // world units around the foot marker
    // Whether the contact handler on this object holds the body after a fatal touch.
    bool HeldByHit() const;
    // The contact handler on this object, found once and kept while it lives.
    mutable engine::Ref<PlayerConllisions> contacts_;
    GroundCircle ground_;

    float speed = 130;    // walking factor: times the input and the physics step length (0.02 s)
                          // it gives the walking speed, 2.6 units per second at full input
    float jumpForce = 6;  // units per second along the jump direction
};

}  // namespace game
