// PdBody: the solid body of a cannon, on a child of the cannon object; it only notes in the log
// what bumps into it.
#pragma once
#include "engine/core/Registry.h"

namespace game {

class PdBody : public engine::Behaviour {
public:
    // Collision entry: logs "子节点：" and the other object's tag.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
