// Gobanner: the hidden block that hangs still once revealed, until the player stands close below
// it; then it drops. It hurts only through the player's own contact with it. The section's reset
// hides it again, hanging, at its position in chapter one's layout.
#pragma once
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "game/hazards/LayoutHome.h"

namespace game {

class Gobanner final : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Gobanner>& b);

    // The block belongs to chapter one: its reset asks chapter one's layout, whatever is played.
    static constexpr LayoutSource kLayout{false, {0, 0}, 1};
    // The player must come closer than this (distance in space, world units) and be lower.
    static constexpr float kDropDistance = 1.35f;

    engine::Ref<engine::GameObject> player;  // the object tagged "Player", found at start
    engine::Ref<engine::Rigidbody2D> rbBrickOne;  // own body, fetched at start

    // The drop test: a shown block with the player close below becomes a dynamic body and falls.
    void CheckBrickOne();
    // The section's reset: hidden, a static body, at its chapter-one layout position if it has one.
    void ResetStatus();

    // Once, when first shown: finds the player and the body.
    void Start() override;
    // Every frame while shown: the drop test.
    void Update() override;
};

}  // namespace game
