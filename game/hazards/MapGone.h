// MapGone: a whole piece of the map that, once started, sinks out of the world and is gone. The
// section's reset brings it back, still, at the origin where every map piece is authored.
#pragma once
#include "engine/core/Registry.h"

namespace game {

class MapGone final : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<MapGone>& b);

    bool canMove = false;  // sinking; set by BeginMove (or the player's trap zone)

    // Starts the sinking.
    void BeginMove();
    // One frame of sinking along the piece's own down direction.
    void Move();
    // The section's reset: still, shown, at (0, 0, 0).
    void ResetStatus();

    // Every frame: sinks while canMove; below kGoneBelowY (moving or not) it is hidden and stops.
    void Update() override;

private:
    float speed = 5;                              // sinking speed, units per second
    static constexpr float kGoneBelowY = -6.f;    // the piece is gone once its y is below this
};

}  // namespace game
