#include "game/player/FollowPlayer.h"

#include <cmath>

#include "game/Tags.h"
#include "engine/core/Engine.h"

namespace game {

void FollowPlayer::Describe(engine::TypeBuilder<FollowPlayer>& b) { b.Field("direction", &FollowPlayer::direction); }

float FollowPlayer::Lerp(float a, float b, float t) {
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    return a + (b - a) * t;
}

float FollowPlayer::EaseFactor(float dt) {
    if (dt <= 0) return 0;
    return 1.f - std::pow(1.f - kEaseRate * kEaseFrame, dt / kEaseFrame);
}

float FollowPlayer::Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

void FollowPlayer::Update() {
    if (player) return;
    if (engine::GameObject* found = engine().FindWithTag(tags::kPlayer)) player = found;
}

void FollowPlayer::LateUpdate() {
    if (!player) return;  // nothing to follow yet: the camera stays put
    const float t = EaseFactor(engine().time().deltaTime);
    switch (direction) {
        case 0:
            FollowHorizontally(-4.f, t);
            break;
        case 2:
            FollowHorizontally(-100.f, t);
            break;
        case 1: {
            // The tower view: keeps moving while the game is paused.
            const engine::Vec3 cam = transform().position();
            const engine::Vec3 p = player->transform().position();
            const float x = Clamp(Lerp(cam.x, p.x, t), -4.f, 4.f);
            const float y = Clamp(Lerp(cam.y, p.y, t), 0.f, p.y);
            transform().SetPosition({x, y, kDepth});
            break;
        }
        default:
            break;
    }
}

// Eases right behind the player, snaps to the player when it is left of the eased value, never
// goes below the bound, and keeps the camera's own height.
void FollowPlayer::FollowHorizontally(float lowerBound, float t) {
    const engine::Vec3 cam = transform().position();
    const engine::Vec3 p = player->transform().position();
    const float x = Clamp(Lerp(cam.x, p.x, t), lowerBound, p.x);
    if (engine().time().timeScale == 0) return;  // paused
    transform().SetPosition({x, cam.y, kDepth});
}

}  // namespace game
