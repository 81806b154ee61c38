// SolidGround: whether a flying hazard has met solid ground or a wall. Fire flies on kinematic
// bodies that the physics never stops, so each shot asks this after its step.
#pragma once
#include <cstdint>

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
    // One check after the shot's step: true when it has just run into a solid.
    // A shot that has not moved in a world that has not changed (a paused frame) gets the last
    // answer again without asking the physics.
    bool Met(engine::Engine& e, engine::Vec2 centre, float radius) {
        const uint64_t version = e.physics().worldVersion();
        if (!asked_ || version != version_ || !(centre == centre_) || radius != radius_) {
            // The layer is looked up on the first ask: layers stay as the project loaded them.
            if (!asked_) layer_ = e.LayerIndex(kSolidLayer);
            inside_ = layer_ >= 0 && e.physics().OverlapsSolid(centre, radius, engine::LayerMask{1u << layer_});
            asked_ = true;
            version_ = version;
            centre_ = centre;
            radius_ = radius;
        }
        if (!inside_) clear_ = true;
        return inside_ && clear_;
    }

private:
    bool clear_ = false;
    bool asked_ = false;
    bool inside_ = false;
    int layer_ = -1;
    uint64_t version_ = 0;
    engine::Vec2 centre_;
    float radius_ = 0;
};

}  // namespace game
