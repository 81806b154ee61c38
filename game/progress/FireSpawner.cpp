/*
 * Runs up to five timers per spawner, each paired by index with a spot of the family and with a
 * time and count field in kTimers. A timer that passes its count spawns a bolt and restarts.
 */
#include "game/progress/FireSpawner.h"

#include "engine/core/Engine.h"
#include "game/hazards/Hfire.h"

namespace game {

namespace {
// The whole seconds a random restart starts from: 0, 1 or 2, equally likely.
constexpr int kRandomRestartFrom = 0;
constexpr int kRandomRestartBelow = 3;
}  // namespace

void FireSpawner::Start() { mapManager = engine::Ref<engine::GameObject>(engine().FindByPath("PlayingThree/MapManager")); }

void FireSpawner::Update() {
    const float dt = engine().time().deltaTime;
    for (size_t i = 0; i < family_.spots.size() && i < kMaxTimers; ++i) {
        const SpawnSpot& spot = family_.spots[i];
        // The table holds pointers to members, so this reference writes straight into this
        // object's time field.
        float& timer = this->*spawner_detail::kTimers[i].timeField;
        timer += dt;
        if (!(timer > this->*spawner_detail::kTimers[i].countField)) continue;
        Spawn(spot);
        // A random restart shortens the next wait: with a count of 6, restarting at 2 fires again
        // after just over 4 seconds. The overshoot past the count is dropped.
        timer = spot.randomRestart ? static_cast<float>(engine().RandomRange(kRandomRestartFrom, kRandomRestartBelow)) : 0.f;
    }
}

void FireSpawner::Spawn(const SpawnSpot& spot) {
    if (!hFireTemplate) return;
    engine::GameObject* bolt = engine().Instantiate(hFireTemplate, spot.at, 0);
    if (auto* fire = bolt->GetComponent<Hfire>()) fire->InitDir(spot.direction);
    // Without the container the bolt stays at the scene root.
    if (engine::GameObject* container = mapManager.get()) bolt->SetParent(container);
}

}  // namespace game
