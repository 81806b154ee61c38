// SolidGround: whether a flying hazard has met solid ground or a wall. Fire flies on kinematic
// bodies that the physics never stops, so each shot asks this after its step.
#pragma once
#include "engine/core/Engine.h"

namespace game {

// The layer of floors, platforms and walls.
inline constexpr const char* kSolidLayer = "Ground";

// True when a solid (not trigger) collider of the ground layer overlaps the circle.
bool SolidGroundAt(engine::Engine& e, engine::Vec2 centre, float radius);

// A shot's meeting with solid ground. Shots come out of walls (a spout, a lane's mouth), so one
// born inside a solid flies out first; after it has been clear of solids, the next one it enters
// stops it.
class SolidMeeting {
public:
    // One check after the shot's step: true when it has just run into a solid.
    bool Met(engine::Engine& e, engine::Vec2 centre, float radius) {
        const bool inside = SolidGroundAt(e, centre, radius);
        if (!inside) clear_ = true;
        return inside && clear_;
    }

private:
    bool clear_ = false;
};

}  // namespace game
