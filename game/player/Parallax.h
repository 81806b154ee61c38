// Parallax: a background layer that slides sideways by a fraction of a camera's x.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace game {

class Parallax : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Parallax>& b);

    // The camera object whose x drives the layer (scene).
    engine::Ref<engine::GameObject> cameras;
    // Fraction of the camera's x added to the layer's x (scene).
    float speed = 0;
    // The layer's x when the camera is at x 0: its own x at start.
    float startPoint = 0;

    void Start() override;
    void Update() override;
};

}  // namespace game
