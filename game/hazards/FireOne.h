// FireOne: a short flame shot. Once launched it flies horizontally for 0.5 s and is removed, or
// sooner where it meets solid ground or a wall.
#pragma once
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "game/hazards/SolidGround.h"

namespace game {

class FireOne : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<FireOne>& b);

    static constexpr float kFlightTime = 0.5f;  // seconds from the launch to the removal
    // Radius of the solid-ground probe around the shot's centre (world units): the flame goes
    // out once its middle reaches a wall, its tip already licking it.
    static constexpr float kSolidProbe = 0.2f;

    engine::Ref<engine::Rigidbody2D> rb;  // fetched at creation
    float timer = 0;                      // seconds since the launch
    bool beginLaunch = false;
    float direction = 0;                  // signed horizontal factor given at the launch

    // Starts the flight; `dir` scales and signs the speed (+1 right, -1 left).
    void Launch(float dir);
    // One frame of flight: the timer, the removal at 0.5 s, else the velocity.
    void Move(float dir);

    void Awake() override;
    // Every frame while launched.
    void Update() override;

private:
    // The velocity, set every frame, is dir x speed units per second: the shot's 700 a frame
    // time at the 60 frames a second it was tuned at, at any frame rate.
    float speed = 700.f / 60.f;
    SolidMeeting solid_;
};

}  // namespace game
