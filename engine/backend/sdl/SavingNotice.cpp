#include "engine/backend/sdl/SavingNotice.h"

#include <SDL.h>

#include <algorithm>

#include "engine/backend/sdl/TextRenderer.h"

namespace engine {

void SavingNotice::Draw(SDL_Renderer* r, TextRenderer& text) {
    if (left_ <= 0) return;
    --left_;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return;
    // A dark band in the upper middle, its size following the window's height, with light text.
    // The band is as wide as its line (with a margin), so the buttons in the top corners stay
    // clear; a line wider than the window's 90 % wraps inside that.
    const float px = std::max(12.f, static_cast<float>(h) / 30.f);
    const float widest = static_cast<float>(w) * 0.9f, bandH = px * 2.f;
    float box[4] = {0, 0, 0, 0};
    text.Box(text_, px, Color{1.f, 0.92f, 0.6f, 1.f}, TextRenderer::Align::Center, false, 0, 0, widest, bandH, box);
    const float bandW = box[2] > 0 ? std::min(widest, box[2] + px * 2.f) : widest;
    const SDL_FRect band{(static_cast<float>(w) - bandW) / 2.f, px * 0.6f, bandW, bandH};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 20, 20, 24, 225);
    SDL_RenderFillRectF(r, &band);
    text.Draw(text_, px, Color{1.f, 0.92f, 0.6f, 1.f}, TextRenderer::Align::Center, false, band.x, band.y, band.w,
              band.h);
}

}  // namespace engine
