// Flappy: a flying shooter that keeps ahead of the player outside one stretch of the level and
// fires a missile every 2 seconds. Once the player is inside the stretch it leaves for good,
// until a section reset brings it back.
#pragma once
#include "engine/core/Assets.h"
#include "engine/core/Registry.h"

namespace game {

class Flappy : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Flappy>& b);

    // The stretch of the level without the shooter: the player's x strictly between these.
    static constexpr float kStretchFrom = 24.f;
    static constexpr float kStretchTo = 130.f;
    // Seconds between missiles; a missile goes once more than this has passed.
    static constexpr float kFireEvery = 2.f;
    // Where a missile appears, from the shooter (units, right and up).
    static constexpr float kMuzzleOffset = 0.2f;
    // Lead ahead of the player: at start, then every frame (plus the extra lead below).
    static constexpr float kStartLead = 6.f;
    static constexpr float kLead = 5.f;

    engine::TemplateRef missile;  // scene-set: the missile copied every kFireEvery seconds

    // Brings a shooter that left back.
    void ResetStatus();

    float sinceLastMissile() const { return currentTime; }

    // Once, on the first frame: finds the player and the "MapManager" container, and takes its
    // place kStartLead ahead of the player at its own height.
    void Start() override;
    // Every frame: leaves if the player is inside the stretch; else counts the time, fires when
    // due (the missile a child of the container) and keeps kLead ahead of the player.
    void Update() override;

private:
    // Tuning and state (fixed at construction unless said).
    float currentTime = 0;                       // seconds since the last missile
    engine::Ref<engine::GameObject> target;      // the player, found at start
    float extraLead = 10.f / 60.f;               // units: 10 x the 1/60 s frame it was tuned at
    engine::Ref<engine::GameObject> mapManager;  // parent of the missiles, found at start
};

}  // namespace game
