// Knife: a blade that hangs until the player touches the trigger under it (its child tagged
// "Knife"), shakes for a moment where it hangs, then drops straight down; touching the player it
// kills and vanishes, meeting the ground it is gone. A section reset hangs a spent blade again at
// its layout position.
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
    // How long a sprung blade shakes before it drops, seconds of scaled time: the warning that
    // every knife gives the same way.
    static constexpr float kShakeTime = 0.3f;
    // How far the shake swings the blade to each side, and how often (swings per second).
    static constexpr float kShakeAmplitude = 0.07f;
    static constexpr float kShakeHz = 18.f;

    bool canMove = false;  // dropping; set when the shake that BeginMove starts is over

    // The trigger was touched: the blade shakes for kShakeTime, then drops. Does nothing while
    // it shakes or drops already.
    void BeginMove();
    // Whether the blade is shaking before its drop.
    bool shaking() const { return shakeLeft_ > 0; }
    // One frame of the drop: straight down in world axes at `speed`.
    void Move();
    // A spent blade (inactive) hangs again, still: at its layout position in chapters one
    // to three, where it is elsewhere or without a record. A hanging or dropping blade is not touched.
    void ResetStatus();

    float dropSpeed() const { return speed; }

    // Every frame: shakes, or drops while canMove and puts itself away once it meets solid
    // ground or falls below kLostBelowY.
    void Update() override;
    // Contacts (after the physics step, so deactivating is safe): the player, by collision or
    // trigger alike, makes the blade vanish and die once.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    // Tuning, fixed at construction.
    // Units per second: after its shake the blade comes down fast, reaching the floor about when
    // an unshaken blade at half the speed would have.
    float speed = 10;
    engine::Vec3 dir{0, -1, 0};     // world direction of the drop
    // From the blade's centre to its point, and the radius of the ground probe there.
    static constexpr float kPointBelow = 0.4f;
    static constexpr float kPointProbe = 0.08f;

    float shakeLeft_ = 0;   // seconds of shaking still to come
    float shakeTime_ = 0;   // seconds shaken so far
    float hangX_ = 0;       // where the blade hangs, restored when the shake ends

    void Shake();
    // Puts the blade away: it stops, and the next reset hangs it again.
    void Spend();
    void HitPlayer(engine::GameObject& player);
};

}  // namespace game
