// SolidGround: whether a flying hazard has met solid ground or a wall. Fire flies on kinematic
// bodies that the physics never stops, so each shot asks this after its step.
#pragma once
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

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
    // One check after the shot's step: true when it has just run into a solid. `ahead` is where
    // the shot may still go from here (its direction times the rest of its flight): the solids
    // along that way are gathered once and asked again only while the ground stands as it was.
    bool Met(engine::Engine& e, engine::Vec2 centre, float radius, engine::Vec2 ahead = {}) {
        // The layer is looked up on the first ask: layers stay as the project loaded them.
        if (!asked_) layer_ = e.LayerIndex(kSolidLayer);
        asked_ = true;
        const bool inside = layer_ >= 0 && probe_.Overlaps(e.physics(), centre, radius, engine::LayerMask{1u << layer_}, ahead);
        if (!inside) clear_ = true;
        return inside && clear_;
    }

private:
    bool clear_ = false;
    bool asked_ = false;
    int layer_ = -1;
    engine::SolidProbe probe_;
};

}  // namespace game
