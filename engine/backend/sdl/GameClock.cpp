/*
 * Measures the real time since the previous call and spends it on engine frames: one frame of that
 * length in Variable mode, or whole fixed steps paid from a carried-over balance in Fixed mode.
 * The first call only records the starting time.
 */
#include "engine/backend/sdl/GameClock.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

int GameClock::Tick(Engine& e, double now, bool running, long maxFrames, const FrameHook& before,
                    const FrameHook& after) {
    double elapsed = started_ ? now - last_ : 0;
    started_ = true;
    last_ = now;
    endTick_ = false;
    if (!running || elapsed <= 0) return 0;
    auto run = [&](float dt) {
        if (before) before(framesRun_);
        e.Frame(dt);
        if (after) after(framesRun_);
        ++framesRun_;
    };
    auto budgetLeft = [&] { return maxFrames < 0 || framesRun_ < maxFrames; };
    if (mode_ == Mode::Variable) {
        if (!budgetLeft()) return 0;
        run(static_cast<float>(elapsed));
        return 1;
    }
    pending_ += elapsed;
    int ran = 0;
    // From an empty balance at 1/60 s steps, a 0.1 s gap runs four frames, and the trim below cuts
    // the remaining 0.033 s to one step.
    while (pending_ >= fixedDt_ && ran < kMaxCatchUp && budgetLeft()) {
        pending_ -= fixedDt_;
        run(fixedDt_);
        ++ran;
        if (endTick_) {
            pending_ = 0;
            return ran;
        }
    }
    // After a long stall, drop what could not be caught up rather than racing ahead later.
    if (ran == kMaxCatchUp) pending_ = std::min(pending_, static_cast<double>(fixedDt_));
    return ran;
}

float PhysicsAlpha(const Engine& e) { return Clamp01(e.time().accumulator / Time::kFixedStep); }

}  // namespace engine
