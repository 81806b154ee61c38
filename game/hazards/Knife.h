// Knife: a blade that hangs until the player touches the trigger under it (its child tagged
// "Knife"), then drops straight down; touching the player it vanishes and kills. A section reset
// hangs a spent blade again at its layout position.
#pragma once
#include "engine/core/Registry.h"
#include "game/progress/ProgressKeys.h"

namespace game {

class Knife : public engine::Behaviour, public LevelNumReader {
public:
    static void Describe(engine::TypeBuilder<Knife>& b);

    // A dropping blade that has fallen below this y has missed: it puts itself away so that the
    // next reset hangs it again.
    static constexpr float kLostBelowY = -8.f;

    bool canMove = false;  // dropping; set by BeginMove (or the player's touch of the trigger)

    // The blade starts to drop.
    void BeginMove() { canMove = true; }
    // One frame of the drop: straight down in world axes at `speed`.
    void Move();
    // A spent blade (inactive) hangs again, still: at its layout position in chapters one and
    // two, where it is elsewhere or without a record. A hanging or dropping blade is not touched.
    void ResetStatus();

    float dropSpeed() const { return speed; }

    // Every frame: drops while canMove, and puts itself away once below kLostBelowY.
    void Update() override;
    // Contacts (after the physics step, so deactivating is safe): the player, by collision or
    // trigger alike, makes the blade vanish and die once.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    // Tuning, fixed at construction.
    float speed = 5;                // units per second
    engine::Vec3 dir{0, -1, 0};     // world direction of the drop

    void HitPlayer(engine::GameObject& player);
};

}  // namespace game
