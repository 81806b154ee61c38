/*
 * Freezes the world by drawing it into a texture and copying that over later frames. Attach
 * installs two callbacks: the engine's runs Take, the renderer's afterWorld hook runs Draw while
 * the still is held. Take uses the same renderer with its target switched, and taking_ bars Draw
 * meanwhile, so the texture is never copied onto itself.
 */
#include "engine/backend/sdl/StillFrame.h"

#include <cmath>

#include "engine/backend/sdl/Renderer.h"
#include "engine/core/Engine.h"

namespace engine {

StillFrame::~StillFrame() {
    Detach();
    if (tex_) SDL_DestroyTexture(tex_);
}

void StillFrame::Take(Renderer& renderer, Engine& e) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    if (!tex_ || w != w_ || h != h_) {
        if (tex_) SDL_DestroyTexture(tex_);
        tex_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
        w_ = tex_ ? w : 0;
        h_ = tex_ ? h : 0;
        if (!tex_) return;  // no render targets here: the panel shows over the live world only
    }
    SDL_Texture* before = SDL_GetRenderTarget(r_);
    if (SDL_SetRenderTarget(r_, tex_) != 0) return;
    taking_ = true;
    const bool worldOnly = renderer.worldOnly;
    renderer.worldOnly = true;
    renderer.Draw(e);
    renderer.worldOnly = worldOnly;
    taking_ = false;
    SDL_SetRenderTarget(r_, before);
}

void StillFrame::Draw(float dim) {
    if (taking_ || !taken()) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex_, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex_, 255);
    SDL_Rect to{0, 0, w, h};
    SDL_RenderCopy(r_, tex_, nullptr, &to);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    // A dim of 0.5 gives lround(127.5) = 128, about half black.
    SDL_SetRenderDrawColor(r_, 0, 0, 0, static_cast<Uint8>(std::lround(Clamp(dim, 0.f, 1.f) * 255)));
    SDL_RenderFillRect(r_, &to);
}

void StillFrame::Attach(Renderer& renderer, Engine& e) {
    renderer_ = &renderer;
    engine_ = &e;
    e.SetStillTaker([this, &renderer, &e] { Take(renderer, e); });
    renderer.afterWorld = [this, &e] {
        if (e.stillHeld()) Draw(e.stillDim());
    };
}

// Both callbacks capture this object, so they are cleared before it goes; an attached engine and
// renderer must still exist here. A second call does nothing.
void StillFrame::Detach() {
    if (engine_) engine_->SetStillTaker({});
    if (renderer_) renderer_->afterWorld = {};
    engine_ = nullptr;
    renderer_ = nullptr;
}

}  // namespace engine
