// Huoyan: a drop of fire that falls straight down and goes out 0.1 s after hitting anything. The
// player dies of touching it by its own contact handling; trigger-walking monsters put it out at
// once. A drop that never lands is removed below y = -8, where monsters leave the world too.
#pragma once
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

namespace game {

class Huoyan : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Huoyan>& b);

    static constexpr float kOutDelay = 0.1f;  // seconds from the first contact to going out
    static constexpr float kExitY = -8.f;     // below this a falling drop is removed

    engine::Ref<engine::Rigidbody2D> rb;  // fetched at start
    engine::Vec2 dirVector{0, -1};        // straight down

    // Removes the drop.
    void MissFire();

    void Start() override;
    // Every frame: one step of the fall, then the exit below y = -8.
    void Update() override;
    // Any contact: the drop goes out shortly.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

private:
    float speed = 10;  // units per second
};

}  // namespace game
