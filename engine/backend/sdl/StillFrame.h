// StillFrame: the picture of the world that the engine asks for with HoldStill. Take keeps the
// world as it is now, as the renderer's drawing steps (a small part of what drawing it costs, so
// the game frame that asks hardly waits), and the renderer's next frame runs them into a texture
// of the screen's size, made ahead on an ordinary frame (its dim is the renderer's to lay over
// it, with any plain shade the UI puts over the whole screen); while the engine holds the still,
// the renderer puts that picture on the screen in place of the world (which is then not drawn at
// all, so the frame that takes the still draws the world once, as any frame does), with the
// touch controls and the UI over it. Drawing changes nothing in the game.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "engine/backend/sdl/Renderer.h"

namespace engine {

class Engine;

class StillFrame : public Renderer::WorldCover {
public:
    explicit StillFrame(SDL_Renderer* r) : r_(r) {}
    ~StillFrame() override;
    StillFrame(const StillFrame&) = delete;
    StillFrame& operator=(const StillFrame&) = delete;

    // The world of `e` as it is now becomes the still (the touch controls and the UI are left
    // out); it shows darkened by the engine's still dim. Kept as steps when `renderer` is the one
    // this still covers for (they are run at its next frame), else drawn at once.
    void Take(Renderer& renderer, Engine& e);
    bool taken() const { return tex_ != nullptr && w_ > 0 && stamp_ != 0; }

    // The cover: the still, while the engine holds one that was taken.
    uint64_t Stamp() const override;
    float Dim() const override;
    void Draw() override;
    // The texture for a picture of w x h, made ahead of the take.
    void Prepare(int w, int h) override;
    // Runs the steps of the last take into the texture (drops them when the still was let go).
    void Develop() override;

    // Makes the renderer draw the engine's held still in place of the world, and the engine's
    // HoldStill take it; Detach (or going away) undoes both.
    void Attach(Renderer& renderer, Engine& e);
    void Detach();

private:
    bool MakeTexture(int w, int h);

    SDL_Renderer* r_;
    SDL_Texture* tex_ = nullptr;
    int w_ = 0, h_ = 0;
    int failedW_ = 0, failedH_ = 0;  // the size no texture could be made at
    uint64_t stamp_ = 0;  // which take the texture holds; 0: none
    float dim_ = 0;
    Renderer::Steps pending_;  // the last take, not drawn yet
    Renderer* renderer_ = nullptr;
    Engine* engine_ = nullptr;
};

}  // namespace engine
