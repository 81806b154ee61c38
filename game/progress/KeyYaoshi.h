// KeyYaoshi: a key of chapter three. It pulses, growing and shrinking between about 0.8 and 1.2
// of its size; taken by the player it disappears and removes its hidden tile layer, opening the
// way. The section's reset (SceneThreeMapManager) brings both back.
#pragma once
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

namespace game {

class KeyYaoshi : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<KeyYaoshi>& b);

    // The pulse turns back above kLargest and below kSmallest.
    static constexpr float kLargest = 1.2f;
    static constexpr float kSmallest = 0.8f;

    float count = 3;                          // not used by the pulse
    float time = 0;                           // not used by the pulse
    bool changMax = false;                    // not used by the pulse
    float speed = 0.4f;                       // scale change per second
    float value = 0.8f;                       // current scale
    int flag = 1;                             // +1 growing, -1 shrinking
    engine::Ref<engine::GameObject> tileMap;  // scene-set: the tile layer this key removes, may be unset
    bool showTileMap = true;                  // whether taking the key removes tileMap

    // Every frame: one step of the pulse, then the scale (value, value, value).
    void Update() override;
    // The player takes the key: the key hides, then its tile layer when it has one. Other
    // colliders change nothing.
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game
