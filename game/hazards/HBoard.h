// HBoard: a board that shuttles left and right between two area markers for the whole life of its
// object; it starts leftward.
#pragma once
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

namespace game {

class HBoard final : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<HBoard>& b);

    // Scene-set: the markers whose x are the left and right bounds; destroyed at start.
    engine::Ref<engine::GameObject> areaA;
    engine::Ref<engine::GameObject> areaB;

    engine::Ref<engine::Rigidbody2D> rb;  // own body
    engine::Vec2 dirVector{-1, 0};        // current direction
    int dirId = 0;                        // 0 left, 1 right
    float leftX = 0;                      // bounds; 0 means none
    float rightX = 0;

    // 0: left, 1: right; any other value changes nothing.
    void InitDir(int dir);

    // Once, when first active: takes the bounds from the markers (none without both).
    void Start() override;
    // Every frame: turns back past a bound, then moves the body on by one frame.
    void Update() override;

private:
    float speed = 4;  // units per second
};

}  // namespace game
