// FlappyBullet: the shooter's missile. On its first frame it aims once, 2 units ahead of where
// the player is, and flies straight; it vanishes on any contact and kills only the player.
#pragma once
#include <cstdint>

#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

namespace game {

class FlappyBullet : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<FlappyBullet>& b);

    // The aim point, right of the player's position (units).
    static constexpr float kAimAhead = 2.f;

    // A reset removes the missile.
    void ResetStatus();

    engine::Vec2 heading() const { return direction; }
    bool aimed() const { return directionIndex == 0; }

    // Once, on the first frame: fetches the body and finds the player.
    void Start() override;
    // Every frame until aimed: aims at the player (found again if missing), sets the body's
    // velocity and turns the missile's nose along it. Then it flies on untouched.
    void Update() override;
    // Contacts (after the physics step, so destroying is safe): a collision with the player
    // starts its death; any collision or trigger removes the missile.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    // Tuning and state.
    engine::Ref<engine::GameObject> target;  // the player
    float speed = 3.5f;                      // units per second
    engine::Ref<engine::Rigidbody2D> rb;
    int32_t directionIndex = 1;              // 1 until aimed, then 0
    engine::Vec2 direction;                  // unit vector of the flight
};

}  // namespace game
