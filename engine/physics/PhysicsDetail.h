// Small helpers shared by the physics sources: vector conversions, the collider handle kept in
// fixture user data, and the transform chain stamp the pose sync compares.
#pragma once
#include <algorithm>
#include <cstdint>

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider2D;

namespace physics_detail {

constexpr float kDeg = 3.14159265358979f / 180.f;
inline b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
inline Vec2 V(b2Vec2 v) { return {v.x, v.y}; }

// Fixture user data carries the collider's handle: generation and index where the pointer-sized
// field holds both (64-bit), else the collider itself (32-bit, as in the browser), which is safe
// because a fixture never outlives its collider.
constexpr bool kHandleFits = sizeof(uintptr_t) >= 8;
inline Handle HandleOf(b2Fixture* f) {
    uintptr_t p = f->GetUserData().pointer;
    if constexpr (!kHandleFits) return p ? reinterpret_cast<const Collider2D*>(p)->handle() : Handle{};
    Handle h;
    h.index = static_cast<uint32_t>(p & 0xffffffffu);
    h.gen = static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32);
    return h;
}
inline uintptr_t Pack(const Collider2D& c) {
    if constexpr (!kHandleFits) return reinterpret_cast<uintptr_t>(&c);
    const Handle h = c.handle();
    return static_cast<uintptr_t>((static_cast<uint64_t>(h.gen) << 32) | h.index);
}

Collider2D* ColliderOf(Handle h);

// A layer's bit in a mask; none for a layer no mask can hold.
inline uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

// The latest transform change along an object's parent chain (see Transform::version).
inline uint64_t ChainStamp(const GameObject* o) {
    uint64_t s = 0;
    for (; o; o = o->parent()) s = std::max(s, o->transform().version());
    return s;
}

// ChainStamp over many objects in a row while no transform changes: objects that share their
// parent with the one before (siblings come in runs) walk the parent's chain only once.
class ChainStamps {
public:
    uint64_t Of(const GameObject* o) {
        const uint64_t own = o->transform().version();
        const GameObject* p = o->parent();
        if (!p) return own;
        if (p != parent_) {
            parent_ = p;
            parentStamp_ = ChainStamp(p);
        }
        return std::max(own, parentStamp_);
    }

private:
    const GameObject* parent_ = nullptr;
    uint64_t parentStamp_ = 0;
};

}  // namespace physics_detail
}  // namespace engine
