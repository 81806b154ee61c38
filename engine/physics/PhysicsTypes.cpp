// The physics component types, by the names content files use.
#include "engine/physics/Physics.h"

#include "engine/core/Registry.h"

namespace engine {

void RegisterPhysicsTypes() {
    auto& r = TypeRegistry::Get();
    r.Add<BoxCollider2D>("BoxCollider2D");
    r.Add<CircleCollider2D>("CircleCollider2D");
    r.Add<EdgeCollider2D>("EdgeCollider2D");
    r.Add<PolygonCollider2D>("PolygonCollider2D");
    r.Add<Rigidbody2D>("Rigidbody2D");
    r.Add<TargetJoint2D>("TargetJoint2D");
    r.Add<TilemapCollider2D>("TilemapCollider2D");
}

}  // namespace engine
