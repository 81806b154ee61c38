// SceneEntry: how the window brings a new scene on screen without a long pass. The game frame
// that builds a scene is the last of its pass, and the screen keeps the frame shown before; the
// next pass runs the new scene's first frame alone (its starts make what it opens with: a
// chapter's world, its panels). Then, with game time held, each pass makes a slice of what the
// first drawing would make (pictures, texts, the static layers' pieces in view) and, once all is
// made, draws the scene once unseen where SDL draws at once (the software renderer: the copies
// it makes at a picture's drawn size). The next pass shows it, still without a game frame, so
// what is shown is what was made ready. The same game frames run at the same game times as without
// it: only the real time spent making is left out. A scene built while another is on its way
// starts the entry over; the start-up scene makes its entry before the first frame is shown.
// A scene asked for while a save is going waits for it (see Engine::SetSceneLoadsWait) in passes
// of its own, game time held, and is built in the pass the saves have landed by.
#pragma once
#include <cstdint>

#include "engine/core/Engine.h"

struct SDL_Renderer;

namespace engine {

class Renderer;

class SceneEntry {
public:
    // Seconds of making per pass: a pass with a slice stays well inside one frame at 120 Hz.
    static constexpr double kSlice = 0.004;
    enum class Stage { Shown, Built, Making, Rehearsing, Ready };

    // The scene the engine holds now is one to enter (the start-up scene). Turns on the
    // engine's waiting scene loads.
    explicit SceneEntry(Engine& e);

    // After each game frame: true when it must be the last of its pass (it built a scene or
    // left one waiting, or it was a new scene's first frame).
    bool AfterFrame(const Engine& e);
    // No game time passes in this pass: a scene load waits, or the new scene is being made ready.
    bool Holding(const Engine& e) const {
        return e.SceneLoadWaiting() || stage_ == Stage::Making || stage_ == Stage::Rehearsing || stage_ == Stage::Ready;
    }
    // This pass's part of the entry, after its game frames; true when the pass may draw and
    // present, false while the screen must keep the frame it shows.
    bool Work(Engine& e, Renderer& renderer);
    Stage stage() const { return stage_; }

private:
    uint64_t seen_;
    Stage stage_ = Stage::Built;
};

}  // namespace engine
