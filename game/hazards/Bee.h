// Bee: a bee that bobs up and down between two marker heights while the player is near, and
// hangs still otherwise. It does not kill by itself: the player dies on touching its tag "Bee".
#pragma once
#include <cstdint>

#include "engine/core/Registry.h"
#include "game/progress/ProgressKeys.h"

namespace game {

class Bee : public engine::Behaviour, public LevelNumReader {
public:
    static void Describe(engine::TypeBuilder<Bee>& b);

    engine::Ref<engine::GameObject> player;  // the object tagged "Player", found at creation
    // Scene-set. The defaults suit another unit scale: every scene that places a bee sets both.
    float attackrange = 5;   // the bee moves only while the player is nearer than this (units)
    float movespeed = 400;   // units per second
    engine::Ref<engine::GameObject> areaA;  // marker: its y is the top of the flight
    engine::Ref<engine::GameObject> areaB;  // marker: its y is the bottom of the flight
    float topY = 0, bottomY = 0;            // taken from the markers at start

    // 1: heading down; 0: heading up; any other value changes nothing.
    void InitDir(int32_t dir);
    // The bee comes back if inactive; in chapters one to three at its layout place and heading.
    void ResetStatus();

    int32_t heading() const { return dirId; }
    // Whether the markers gave the bee its heights.
    bool hasHeights() const { return hasHeights_; }

    // Creation: finds the player.
    void Awake() override;
    // Once: takes the heights from the markers and removes them. Without both markers the bee
    // logs one line naming itself and hangs still for good.
    void Start() override;
    // Every frame, with the player active and nearer than attackrange: turns past a marker
    // height, then moves along its heading in its own axes.
    void Update() override;

private:
    engine::Vec2 dirVector{0, 1};
    int32_t dirId = 0;
    bool hasHeights_ = false;
};

}  // namespace game
