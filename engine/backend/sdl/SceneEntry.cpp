#include "engine/backend/sdl/SceneEntry.h"

#include <SDL.h>

#include "engine/backend/sdl/Renderer.h"
#include "engine/core/Engine.h"

namespace engine {

SceneEntry::SceneEntry(Engine& e) : seen_(e.SceneLoads()) { e.SetSceneLoadsWait(true); }

bool SceneEntry::AfterFrame(const Engine& e) {
    if (e.SceneLoadWaiting()) return true;
    if (e.SceneLoads() != seen_) {
        seen_ = e.SceneLoads();
        stage_ = Stage::Built;
        return true;
    }
    if (stage_ == Stage::Built) {
        stage_ = Stage::Making;
        return true;
    }
    return false;
}

bool SceneEntry::Work(Engine& e, Renderer& renderer) {
    if (e.SceneLoadWaiting()) {
        if (!e.FinishSceneLoad()) return false;  // the saves are still going
        if (e.SceneLoads() != seen_) {
            seen_ = e.SceneLoads();
            stage_ = Stage::Built;
        }
        return false;  // built in this pass: its first frame runs in the next
    }
    switch (stage_) {
        case Stage::Shown:
            return true;
        case Stage::Built:
            return false;  // its first frame has not run yet
        case Stage::Making:
            // Only a renderer that draws as it is asked to gains from the unseen frame: a driver
            // that keeps its drawing for the present would draw both frames there.
            if (renderer.Prepare(e, kSlice)) stage_ = renderer.DrawsAtOnce() ? Stage::Rehearsing : Stage::Ready;
            return false;
        case Stage::Rehearsing:
            // Drawn into the frame not shown, and run now; the next pass draws it again to show.
            renderer.Draw(e);
            SDL_RenderFlush(renderer.sdl());
            renderer.Invalidate();
            stage_ = Stage::Ready;
            return false;
        case Stage::Ready:
            stage_ = Stage::Shown;
            return true;
    }
    return true;
}

}  // namespace engine
