// AreaMarkers: the two scene objects "areaA" and "areaB" that give a moving hazard its bounds.
// The hazard reads their x (walkers, boards) or y (bees) once at start and destroys both markers,
// so they exist only in the authored scene. A bound of exactly 0 means that no bound is set, so a
// pair of bounds is in force only while both are non-zero.
#pragma once
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

enum class MarkerAxis { X, Y };

// The coordinates read from the two markers, in the order of the markers.
struct MarkerReading {
    float fromA = 0;  // areaA's x (or y)
    float fromB = 0;  // areaB's x (or y)
};

// When both markers are set: reads their coordinate on `axis`, destroys both marker objects and
// clears both references. When either is missing: changes nothing and answers nothing (the hazard
// then has no bounds). Call it at start; the markers are gone afterwards.
std::optional<MarkerReading> TakeAreaMarkers(engine::Ref<engine::GameObject>& areaA,
                                             engine::Ref<engine::GameObject>& areaB, MarkerAxis axis);

// Whether a pair of bounds is in force: both non-zero (0 is "not set", never a position).
inline bool BoundsInForce(float first, float second) { return first != 0 && second != 0; }

}  // namespace game
