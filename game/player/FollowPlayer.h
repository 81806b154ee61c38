// FollowPlayer: the main camera's follow; eases toward the player after every frame's updates.
// On a camera with a frame (rows that always show between the controls and the counters) it
// also keeps the player's whole body inside those rows: in the sideways modes it rises
// smoothly above the height the scene set when the player climbs or jumps near the top and
// comes back down to it. A chapter's first frame puts the camera on the player at once (a
// chapter begun at a later checkpoint is not panned to), and so does a follow switched on again
// when the view does not hold the player.
#pragma once
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/media/Media.h"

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
    // Switched on (a play panel entered or resumed): the next frame cuts to the player when
    // the view does not hold it.
    void OnEnable() override;

    // Units of world the body keeps from the framed rows' top and bottom at the least, and how
    // near the top it may come before the camera starts to rise.
    static constexpr float kEdge = 0.3f;
    static constexpr float kComfort = 1.f;
    // Vertical easing: the share of the way left covered in dt seconds is 1 - exp(-rate * dt).
    static constexpr float kLiftRate = 7.f;
    static float LiftFactor(float dt);

private:
    void FollowHorizontally(float lowerBound, float t);
    // The framed modes' vertical follow and the drawn world's limits, after the mode's move.
    void KeepInView(const engine::Camera& cam, float dt, bool cut);
    // The player's drawn extent along the camera's own up axis `up`: lowest and highest.
    std::pair<float, float> BodyAlong(engine::Vec2 up) const;
    // True when the view on the current screen shows the player's whole body.
    bool PlayerShown(const engine::Camera& cam) const;
    // This object's camera and the player's sprite, found once and kept while they live (a
    // component search every frame costs more than the follow itself).
    const engine::Camera* OwnCamera();
    const engine::SpriteRenderer* PlayerSprite() const;

    engine::Ref<engine::Camera> camera_;
    mutable engine::Ref<engine::SpriteRenderer> sprite_;
    mutable engine::Handle spriteOwner_;  // the player object sprite_ was found on

    // EaseFactor and LiftFactor of the last frame length asked for.
    struct FrameFactors {
        bool known = false;
        float dt = 0;
        float ease = 0;
        float lift = 0;
    };
    const FrameFactors& Factors(float dt);
    FrameFactors factors_;
    // The camera's own up axis for the turn it had when last asked.
    bool upKnown_ = false;
    float upRotation_ = 0;
    engine::Vec2 up_;

    bool cutPending_ = false;
    bool placed_ = false;
    bool restKnown_ = false;
    float rest_ = 0;  // the camera's height along its own up axis as the scene set it
    float lift_ = 0;  // how far above that it stands now (sideways modes)
    float goal_ = 0;  // the lift it eased toward last frame
    bool eased_ = false;
};

}  // namespace game
