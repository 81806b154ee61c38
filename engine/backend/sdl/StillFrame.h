// StillFrame: the picture of the world that the engine asks for with HoldStill. Take draws the
// world as it is now into a texture of the screen's size; Draw puts that picture over the live
// world, dimmed, while the engine holds the still. Drawing changes nothing in the game.
#pragma once
#include <SDL.h>

namespace engine {

class Engine;
class Renderer;

class StillFrame {
public:
    explicit StillFrame(SDL_Renderer* r) : r_(r) {}
    ~StillFrame();
    StillFrame(const StillFrame&) = delete;
    StillFrame& operator=(const StillFrame&) = delete;

    // Draws the world of `e` into the still (the touch controls and the UI are left out).
    void Take(Renderer& renderer, Engine& e);
    // The still over the whole target, darkened by `dim` (0..1); nothing when none was taken or
    // while one is being taken.
    void Draw(float dim);
    bool taken() const { return tex_ != nullptr && w_ > 0; }

    // Makes the renderer draw the engine's held still behind its UI, and the engine's HoldStill
    // take it; Detach (or going away) undoes both.
    void Attach(Renderer& renderer, Engine& e);
    void Detach();

private:
    SDL_Renderer* r_;
    SDL_Texture* tex_ = nullptr;
    int w_ = 0, h_ = 0;
    bool taking_ = false;
    Renderer* renderer_ = nullptr;
    Engine* engine_ = nullptr;
};

}  // namespace engine
