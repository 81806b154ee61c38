/*
 * Probes the ground below each frame and, on a slope, sets the ball's gravity, spin, velocity and
 * height in turn. With no hit or on flat ground it returns before changing any of them.
 */
#include "game/hazards/FireBall.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/media/Media.h"

namespace game {

namespace {

std::string Number(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

void FireBall::Describe(engine::TypeBuilder<FireBall>& b) {
    b.Field("rotateSpeed", &FireBall::rotateSpeed).Field("ground", &FireBall::ground);
}

void FireBall::Start() {
    rb = GetComponent<engine::Rigidbody2D>();
    engine::Vec2 min, max;
    // Without a renderer or bounds the half width stays 0, so gravity is then switched off on
    // slopes.
    if (auto* look = GetComponent<engine::SpriteRenderer>(); look && look->Bounds(min, max))
        halfSize = (max.x - min.x) * 0.5f;
}

void FireBall::MoveUpOnSlop() {
    const engine::Vec3 p = transform().position();
    const float dt = engine().time().deltaTime;
    rh = engine().physics().Raycast(p.xy(), {0, -1}, kProbeLength, ground);
    if (!rh) return;
    const engine::Vec2 n = rh.normal;
    if (std::abs(n.x) <= kFlatNormalX) return;
    engine::Log::Write("射线距离：" + Number(rh.distance));
    engine::Rigidbody2D* body = rb.get();
    // Ground nearer than half the width gives light gravity; otherwise none.
    if (body) body->SetGravityScale(halfSize > rh.distance ? 0.3f : 0.f);
    transform().SetRotation(transform().rotation() + dt * rotateSpeed);
    if (!body) return;
    const engine::Vec2 v = body->velocity();
    // A slope rising to the right has its normal up and to the left: the push is to the right.
    body->SetVelocity({v.x * 0.02f - n.x, v.y * 0.02f});
    const float vx = body->velocity().x;
    engine::Log::Write(Number(vx));
    // The height rises when the slope normal and the velocity point opposite ways: normal x -0.5
    // with vx 0.5 over 0.02 s adds 0.0025, and the mirrored slope gives the same.
    const float y = p.y - n.x * std::abs(vx) * dt * vx;
    transform().SetPosition({p.x, y, p.z});
    engine::Log::Write(Number(y));
}

}  // namespace game
