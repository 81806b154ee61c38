// KeptShape: the one shape a ground probe last found its answer on (a collider, one of its
// fixtures, one child of that fixture's shape), kept so the next frame can ask that shape alone.
// Shared by the monsters' ground ray and the player's foot test: each brings its own test of a
// shape child.
#pragma once
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

namespace game {

class KeptShape {
public:
    // The kept fixture while it can still answer as the world would (its collider alive and on a
    // layer of `mask`, its body in the world), with its child in `child`; nullptr otherwise.
    const b2Fixture* Usable(engine::LayerMask mask, int& child) const {
        const engine::Collider2D* c = collider_.get();
        if (!c || !mask.Contains(c->gameObject()->layer)) return nullptr;
        const auto& fixtures = c->fixtures();
        if (fixture_ < 0 || fixture_ >= static_cast<int>(fixtures.size())) return nullptr;
        const b2Fixture* f = fixtures[static_cast<size_t>(fixture_)];
        // A body out of the world keeps its fixtures but the world's queries no longer find them.
        if (!f->GetBody()->IsEnabled() || child_ >= f->GetShape()->GetChildCount()) return nullptr;
        child = child_;
        return f;
    }
    // Keeps the first fixture and child of `c` that `test(fixture, child)` accepts; forgets all
    // when none does (or `c` is null).
    template <class Test>
    void Keep(engine::Collider2D* c, Test&& test) {
        collider_ = c;
        fixture_ = child_ = -1;
        if (!c) return;
        const auto& fixtures = c->fixtures();
        for (size_t i = 0; i < fixtures.size(); ++i) {
            const b2Fixture* f = fixtures[i];
            for (int k = 0; k < f->GetShape()->GetChildCount(); ++k)
                if (test(f, k)) {
                    fixture_ = static_cast<int>(i);
                    child_ = k;
                    return;
                }
        }
        collider_.reset();
    }

private:
    engine::Ref<engine::Collider2D> collider_;
    int fixture_ = -1;
    int child_ = -1;
};

}  // namespace game
