/*
 * Places the layer at its start point plus a fraction of the camera's absolute position, computed
 * afresh each frame so no drift builds up.
 */
#include "game/player/Background.h"

#include "engine/core/Engine.h"

namespace game {

void Background::Describe(engine::TypeBuilder<Background>& b) { b.Field("moveRate", &Background::moveRate); }

void Background::Start() {
    const engine::Vec3 p = transform().position();
    startPointX = p.x;
    startPointY = p.y;
    mCamera = engine().FindByPath("Main Camera");
}

void Background::Update() {
    if (!mCamera) return;
    const engine::Vec3 cam = mCamera->transform().position();
    // With moveRate 0.5, a start x of 2 and a camera x of 10 give 7.
    transform().SetPosition({startPointX + cam.x * moveRate, startPointY + cam.y * moveRate, 0});
}

}  // namespace game
