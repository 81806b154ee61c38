// Time: frame time (scaled), time scale, the fixed physics step, and real time.
#pragma once

namespace engine {

struct Time {
    static constexpr float kFixedStep = 0.02f;  // seconds of game time per physics step
    static constexpr float kMaxFrame = 1.f / 3.f;  // longest unscaled frame counted

    float timeScale = 1.f;
    float deltaTime = 0;          // scaled; reads the fixed step inside FixedUpdate
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = kFixedStep;
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;      // real (frame-clock) seconds since start
    double fixedTime = 0;         // scaled time of the last physics step
    long frameCount = 0;
    float accumulator = 0;        // scaled time not yet stepped
    bool inFixedStep = false;
};

}  // namespace engine
