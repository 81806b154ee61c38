/*
 * Runs an endless sequence, begun by Start, that waits out the first delay and then alternates
 * Spawn with a pause. Spawn is also registered as an operation, so a copy can be requested outside
 * that rhythm.
 */
#include "game/hazards/HazardSpawner.h"

#include "engine/core/Engine.h"
#include "game/hazards/FireOne.h"

namespace game {

void HazardSpawner::Describe(engine::TypeBuilder<HazardSpawner>& b) {
    b.Field("hazard", &HazardSpawner::hazard)
        .Field("interval", &HazardSpawner::interval)
        .Field("firstDelay", &HazardSpawner::firstDelay)
        .Field("launchDirection", &HazardSpawner::launchDirection)
        .Op("Spawn", &HazardSpawner::Spawn);
}

void HazardSpawner::Start() { StartSequence(Run()); }

engine::Sequence HazardSpawner::Run() {
    if (firstDelay > 0) co_await engine::Wait{firstDelay};
    for (;;) {
        Spawn();
        // An interval of zero or less still yields for one frame; without that the loop would
        // never hand control back.
        if (interval > 0)
            co_await engine::Wait{interval};
        else
            co_await engine::NextFrame{};
    }
}

void HazardSpawner::Spawn() {
    if (!hazard) return;
    engine::GameObject* copy = engine().Instantiate(hazard, transform().position(), 0, gameObject()->parent());
    if (!copy) return;
    if (auto* flame = copy->GetComponent<FireOne>()) flame->Launch(launchDirection);
}

}  // namespace game
