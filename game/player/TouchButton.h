// TouchButton: turns the on-screen jump button into jumps of the body it sits on. On the player
// of chapters one to three a press is that player's JumpMobile; on any other body the button
// keeps its own ground test and jump phase.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Registry.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/player/GroundCircle.h"

namespace game {

class PlayerOne;

class TouchButton : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<TouchButton>& b);

    // The on-screen button that jumps.
    static constexpr const char* kJumpButtonName = "JumpButton";
    // Radius of the ground test around the foot marker, in world units.
    static constexpr float kGroundRadius = 0.2f;
    // The fixed screen square (pixels, origin bottom-left, bounds excluded) where a touch start
    // jumps. It does not scale with the screen.
    static constexpr float kTouchMinX = 785, kTouchMaxX = 845, kTouchMinY = 45, kTouchMaxY = 105;

    engine::Ref<engine::Rigidbody2D> rb;           // fetched at start
    engine::Ref<engine::Animator> anim;            // fetched at start; receives "Jumping" and "HighJump"
    bool isGround = false;                         // result of the last ground test
    engine::LayerMask ground;                      // scene-set: layers that count as ground
    engine::Ref<engine::GameObject> groundObject;  // scene-set: foot marker, centre of the ground test
    // Scene-set: whether this component is handed the touch controls' touch starts. Off unless a
    // scene asks for it.
    bool receiveTouchStarts = false;

    // Handler of the on-screen button's down event: "JumpButton" jumps, other buttons do nothing.
    void DownMethod(const std::string& btnName);
    // Touch start at a screen position in pixels: logs it and jumps inside the fixed square.
    void On_TouchStart(engine::Vec2 gesture);
    // One step of the jump rule.
    void JumpMobile();

    // The jump phase the button's presses play by (the PlayerOne's on the same object, else its
    // own): 1 = the next jump must start from the ground, 2 = one air jump is available.
    int32_t jumpPhase() const;

    // Once, before the first frame: fetches the body and the animator of this object.
    void Start() override;
    // Each time the component becomes active: listens to the on-screen buttons.
    void OnEnable() override;
    // Every frame: the ground test.
    void Update() override;
    // When it stops being active: stops listening.
    void OnDisable() override;

private:
    int32_t extraJump = 1;  // jump phase, see jumpPhase()
    // The player on this object, fetched at start: the ground test is asked through it, so the
    // player's own test in the same frame is answered at once. Without one, the button's own.
    engine::Ref<PlayerOne> player_;
    GroundCircle ground_;
    float jumpForce = 6;    // vertical speed of each jump, units per second

    // Falling faster than this (units per second) ends the chance of an air jump.
    static constexpr float kAirJumpFallLimit = -2.f;
};

}  // namespace game
