// HazardSpawner: makes a copy of a hazard template at its own position at a steady interval, as
// the level's fire sources do (drops from a ceiling, flames from a spout). A copy that carries a
// FireOne is launched in the spawner's direction. Copies go under the spawner's parent, so a
// play panel that empties its container takes them with it.
#pragma once
#include "engine/core/Assets.h"
#include "engine/core/Registry.h"

namespace game {

class HazardSpawner : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<HazardSpawner>& b);

    // Scene-set.
    engine::TemplateRef hazard;   // what is copied
    float interval = 2;           // seconds between copies (at least one frame)
    float firstDelay = 0;         // seconds before the first copy
    float launchDirection = 1;    // handed to a copy's FireOne.Launch

    // One copy now.
    void Spawn();

    void Start() override;

private:
    engine::Sequence Run();
};

}  // namespace game
