// JumpWindows: the two grace windows that keep a jump press from being lost. A press up to
// kCoyoteTime after the body walked off a ledge (without jumping) still jumps from the ground,
// and a press that could not jump is kept for kBufferTime and jumps as soon as it can, on
// landing for example. Both are in seconds of scaled game time, so they are the same at any
// frame rate. The owner asks CanJumpFromGround and Buffered in its jump rule, tells Pressed,
// Jumped and Tick what happened.
#pragma once

#include <algorithm>

namespace game {

class JumpWindows {
public:
    // Tuned by play: about six frames at 60 per second. Shorter than 0.08 s and a press just after
    // running off the end of a ledge still feels lost; longer than 0.12 s and a jump from thin air
    // off a ledge reads as a cheat.
    static constexpr float kCoyoteTime = 0.1f;
    // A press this long before touching down jumps on landing; longer and a press meant as an air
    // jump that came too late fires a surprise hop after the landing.
    static constexpr float kBufferTime = 0.1f;

    // Once per frame, after the owner's ground test: `standing` is whether the body stands on
    // ground from which its next jump is a ground jump (on ground, and not just taking off).
    void Tick(float dt, bool onGround, bool standing) {
        if (standing)
            coyoteLeft_ = kCoyoteTime;
        else if (!onGround)
            coyoteLeft_ = std::max(0.f, coyoteLeft_ - dt);
        bufferLeft_ = std::max(0.f, bufferLeft_ - dt);
    }
    // Whether a ground jump may start now: on the ground, or just off it without a jump.
    bool CanJumpFromGround(bool onGround) const { return onGround || coyoteLeft_ > kEpsilon; }
    // Whether a press that did not jump is still waiting.
    bool Buffered() const { return bufferLeft_ > kEpsilon; }
    // A press that could not jump now: it waits for kBufferTime.
    void Pressed() { bufferLeft_ = kBufferTime; }
    // Any jump (or a bounce): the press is spent and the ledge window closes until the next landing.
    void Jumped() {
        coyoteLeft_ = 0;
        bufferLeft_ = 0;
    }
    // Forgets both windows (a respawn).
    void Clear() { Jumped(); }

private:
    // Frame times add up with rounding errors; a window this close to its end is over.
    static constexpr float kEpsilon = 1e-4f;
    float coyoteLeft_ = 0;
    float bufferLeft_ = 0;
};

}  // namespace game
