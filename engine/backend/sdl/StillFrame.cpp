#include "engine/backend/sdl/StillFrame.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

StillFrame::~StillFrame() {
    Detach();
    if (tex_) SDL_DestroyTexture(tex_);
}

void StillFrame::Prepare(int w, int h) {
    if (w <= 0 || h <= 0 || (tex_ && w == w_ && h == h_) || (w == failedW_ && h == failedH_)) return;
    MakeTexture(w, h);
}

bool StillFrame::MakeTexture(int w, int h) {
    if (tex_) SDL_DestroyTexture(tex_);
    // The screen's own format, so putting the still on it is a plain copy.
    SDL_Window* window = SDL_RenderGetWindow(r_);
    Uint32 format = window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
    if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) format = SDL_PIXELFORMAT_RGB888;
    tex_ = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex_) tex_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    w_ = tex_ ? w : 0;
    h_ = tex_ ? h : 0;
    stamp_ = 0;
    failedW_ = tex_ ? 0 : w;  // not asked for ahead again at this size
    failedH_ = tex_ ? 0 : h;
    if (!tex_) return false;  // no render targets here: the panel shows over the live world only
    SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_NONE);
    Renderer::Touch(r_, tex_);
    return true;
}

void StillFrame::Take(Renderer& renderer, Engine& e) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    if ((!tex_ || w != w_ || h != h_) && !MakeTexture(w, h)) return;
    pending_.clear();
    if (renderer.cover != this || !renderer.CaptureWorld(e, pending_)) {
        SDL_Texture* before = SDL_GetRenderTarget(r_);
        if (SDL_SetRenderTarget(r_, tex_) != 0) {
            stamp_ = 0;
            return;
        }
        const bool worldOnly = renderer.worldOnly;
        renderer.worldOnly = true;
        renderer.Draw(e);
        renderer.worldOnly = worldOnly;
        SDL_SetRenderTarget(r_, before);
    }
    // The renderer lays the dim over the picture where it composes the frames under the panel.
    dim_ = e.stillDim();
    static uint64_t takes = 0;
    stamp_ = ++takes;
    // The screen shows something else from now on.
    renderer.Invalidate();
}

void StillFrame::Develop() {
    if (pending_.empty()) return;
    Renderer::Steps steps;
    steps.swap(pending_);
    if (!tex_ || !engine_ || !engine_->stillHeld()) return;  // let go before it was shown
    SDL_Texture* before = SDL_GetRenderTarget(r_);
    if (SDL_SetRenderTarget(r_, tex_) != 0) {
        stamp_ = 0;
        return;
    }
    for (const auto& step : steps) step();
    SDL_SetRenderTarget(r_, before);
}

float StillFrame::Dim() const { return dim_; }

uint64_t StillFrame::Stamp() const {
    if (!engine_ || !engine_->stillHeld() || !taken()) return 0;
    return stamp_;
}

void StillFrame::Draw() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    SDL_SetTextureColorMod(tex_, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex_, 255);
    SDL_Rect to{0, 0, w, h};
    SDL_RenderCopy(r_, tex_, nullptr, &to);
}

void StillFrame::Attach(Renderer& renderer, Engine& e) {
    renderer_ = &renderer;
    engine_ = &e;
    e.SetStillTaker([this, &renderer, &e] { Take(renderer, e); });
    renderer.cover = this;
}

void StillFrame::Detach() {
    pending_.clear();
    if (engine_) engine_->SetStillTaker({});
    if (renderer_ && renderer_->cover == this) renderer_->cover = nullptr;
    engine_ = nullptr;
    renderer_ = nullptr;
}

}  // namespace engine
