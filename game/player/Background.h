// Background: a scenery layer that follows the main camera by a fraction of its movement.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace game {

class Background : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Background>& b);

    // The object at path "Main Camera", found at start.
    engine::Ref<engine::GameObject> mCamera;
    // The layer's own position at start.
    float startPointX = 0;
    float startPointY = 0;
    // Fraction of the camera's x and y added to the start point (the scene may set another).
    float moveRate = 0.5f;

    void Start() override;
    void Update() override;
};

}  // namespace game
