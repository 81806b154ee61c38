// FollowPlayer: the main camera's follow; eases toward the player after every frame's updates.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace game {

class FollowPlayer : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<FollowPlayer>& b);

    // The camera's fixed depth in every mode.
    static constexpr float kDepth = -18.86596f;
    // Ease rate: in 1/60 s the camera covers this times 1/60 of the way left to the player,
    // compounded over longer or shorter frames, so it settles the same at every frame rate.
    static constexpr float kEaseRate = 4.f;
    static constexpr float kEaseFrame = 1.f / 60.f;
    // The share of the way covered in a frame of dt seconds.
    static float EaseFactor(float dt);

    // The object tagged "Player", found once and kept; its position is what the camera follows.
    engine::Ref<engine::GameObject> player;
    // Follow mode: 0 horizontal with a left bound of -4, 2 the same with -100, 1 both axes inside
    // a box; any other value holds the camera still. Set in the scene.
    int direction = 0;

    // Not an operation: it takes an argument, so only code (or a scene binding) calls it.
    void SetDirection(int value) { direction = value; }

    // lerp with t limited to 0..1 first.
    static float Lerp(float a, float b, float t);
    // The lower bound is tested first, so with hi < lo every v < lo gives lo and every other v
    // gives hi.
    static float Clamp(float v, float lo, float hi);

    // Every frame: looks for the player until one is found.
    void Update() override;
    // After the frame's updates: moves the camera by the current mode.
    void LateUpdate() override;

private:
    void FollowHorizontally(float lowerBound, float t);
};

}  // namespace game
