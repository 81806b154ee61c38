// FireBall: a ball of fire. On flat ground it is left alone; while it stands on a slope it is
// spun and pushed up the slope.
#pragma once
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

namespace game {

class FireBall : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<FireBall>& b);

    static constexpr float kProbeLength = 2.f;   // ground probe straight down
    static constexpr float kFlatNormalX = 0.1f;  // |normal x| up to this is flat ground

    engine::Ref<engine::Rigidbody2D> rb;  // fetched at start
    engine::RaycastHit2D rh;              // the last probe hit (valid during the frame only)
    float rotateSpeed = 5;                // scene-set: degrees per second on a slope
    engine::LayerMask ground;             // scene-set: what the probe hits
    float halfSize = 0;                   // half the drawn width, measured at start

    // One frame of slope handling.
    void MoveUpOnSlop();

    void Start() override;
    void Update() override { MoveUpOnSlop(); }
};

}  // namespace game
