/*
 * Turns two placed marker objects into a pair of coordinates and uses the markers up; both are
 * checked before either is touched, so a half-set pair survives intact.
 */
#include "game/hazards/AreaMarkers.h"

#include "engine/core/Engine.h"

namespace game {

std::optional<MarkerReading> TakeAreaMarkers(engine::Ref<engine::GameObject>& areaA,
                                             engine::Ref<engine::GameObject>& areaB, MarkerAxis axis) {
    engine::GameObject* a = areaA.get();
    engine::GameObject* b = areaB.get();
    if (!a || !b) return std::nullopt;
    // Positions are copied out first, since neither marker may be read after its destruction.
    const engine::Vec3 pa = a->transform().position();
    const engine::Vec3 pb = b->transform().position();
    MarkerReading r;
    r.fromA = axis == MarkerAxis::X ? pa.x : pa.y;
    r.fromB = axis == MarkerAxis::X ? pb.x : pb.y;
    engine::Engine& host = *a->engine();
    host.Destroy(a);
    host.Destroy(b);
    areaA.reset();
    areaB.reset();
    return r;
}

}  // namespace game
