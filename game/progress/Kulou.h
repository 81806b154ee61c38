// Kulou: chapter three's skull. Every few seconds it drops a fire from just below itself into the
// chapter's container "PlayingThree/MapManager"; a scene event can change its beat (SetCountTime).
// Its timer is not reset by a respawn.
#pragma once
#include "engine/core/Registry.h"

namespace game {

class Kulou : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Kulou>& b);

    engine::TemplateRef hyTemplate;              // scene-set: the fire it drops
    float count = 5;                             // seconds between fires
    float timer = 0;                             // seconds since the last fire
    engine::Ref<engine::GameObject> mapManager;  // "PlayingThree/MapManager", found at start

    // Sets the seconds between fires (scene events pass the number as their argument).
    void SetCountTime(float time) { count = time; }

    // Once: finds the container.
    void Start() override;
    // Every frame: the timer; above count, a fire at (x, y - 1, z) and the timer back to 0.
    void Update() override;

private:
    float dropBelow = 1;  // how far under the skull the fire starts, world units
};

}  // namespace game
