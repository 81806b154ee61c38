// GroundCircle: the player's ground test, asked by more than one of its behaviours every frame.
// The answer is Physics::OverlapCircle's (whether anything of the mask, triggers included,
// overlaps the circle), found the cheapest way that gives exactly that answer: the same question
// again in an unchanged world gets the last answer; otherwise the shape the last overlap was found
// on is asked alone, and while the circle still overlaps it (its collider alive, in the mask, its
// body in the world) the answer is yes; only then are the pieces of ground gathered around the
// foot asked (engine::SolidProbe, counting triggers: the world's own answer without its search).
#pragma once
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/hazards/KeptShape.h"

namespace game {

class GroundCircle {
public:
    bool Overlaps(engine::Engine& e, engine::Vec2 centre, float radius, engine::LayerMask mask);

private:
    bool KeptShapeOverlaps(engine::Vec2 centre, float radius, engine::LayerMask mask) const;
    // Keeps the fixture and child of `c` the circle overlaps; forgets all when none does.
    void Keep(engine::Collider2D* c, engine::Vec2 centre, float radius);

    KeptShape kept_;
    // The last question and its answer.
    bool asked_ = false;
    uint64_t version_ = 0;
    engine::Vec2 centre_;
    float radius_ = 0;
    uint32_t mask_ = 0;
    bool answer_ = false;
    // The pieces of ground around the foot, for the frames the kept shape cannot answer.
    engine::SolidProbe probe_{true};
};

}  // namespace game
