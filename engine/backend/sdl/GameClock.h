// GameClock: turns the real time between drawn frames into game frames, so game speed never
// depends on the refresh rate, and stops game time while the window is in the background.
#pragma once
#include <functional>

namespace engine {

class Engine;

class GameClock {
public:
    // Variable: one game frame per drawn frame, as long as the real time since the last one
    // (the host clamps very long frames). Fixed: whole frames of `fixedDt` only, as many as the
    // real time has made due (at most kMaxCatchUp a call). Recorded and replayed runs use Fixed,
    // so a frame number means the same game time as in the headless runner.
    enum class Mode { Variable, Fixed };
    static constexpr int kMaxCatchUp = 4;

    explicit GameClock(Mode mode = Mode::Variable, float fixedDt = 1.f / 60.f) : mode_(mode), fixedDt_(fixedDt) {}

    // Called once per drawn frame with the real time now (seconds, any origin). When `running`
    // is false (window minimised or in the background) no game time passes, and the time spent
    // paused is dropped, so play resumes without a jump. Runs the due frames on the engine (no
    // more than `maxFrames` in all, when that is not negative), calling `before` and `after`
    // around each with the frame's number (counted from 0). Returns how many frames it ran.
    using FrameHook = std::function<void(long frame)>;
    int Tick(Engine& e, double nowSeconds, bool running, long maxFrames = -1, const FrameHook& before = {},
             const FrameHook& after = {});

    // Called from `after`: the frame just run is this Tick's last, and the real time not yet
    // turned into frames is dropped (the frames that follow a scene switch wait for the window).
    void EndTick() { endTick_ = true; }

    Mode mode() const { return mode_; }
    long framesRun() const { return framesRun_; }

private:
    Mode mode_;
    float fixedDt_;
    bool started_ = false;
    double last_ = 0;
    double pending_ = 0;  // real time not yet turned into fixed frames
    long framesRun_ = 0;
    bool endTick_ = false;
};

// How far drawing is between the last two physics steps, 0..1.
float PhysicsAlpha(const Engine& e);

}  // namespace engine
