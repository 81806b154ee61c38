/*
 * Sets the layer's x each frame from its start x and the camera's current x.
 */
#include "game/player/Parallax.h"

namespace game {

void Parallax::Describe(engine::TypeBuilder<Parallax>& b) {
    b.Field("cameras", &Parallax::cameras).Field("speed", &Parallax::speed);
}

void Parallax::Start() { startPoint = transform().position().x; }

void Parallax::Update() {
    if (!cameras) return;
    const float camX = cameras->transform().position().x;
    // A start x of 4, speed 0.5 and camera x of 10 give 9; y is kept as it currently is, while z
    // becomes 0.
    transform().SetPosition({startPoint + camX * speed, transform().position().y, 0});
}

}  // namespace game
