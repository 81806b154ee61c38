// What the renderer makes ahead of need: the pictures and texts of templates a scene will copy
// later (a panel that shows at a death), and one drawing of each kind at start-up, so a driver
// that builds its programs at their first use does not build them in a frame that shows.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/TextRenderer.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"

namespace engine {

namespace {

// The texts and pictures rendered ahead in one frame at most, and the frames a scene's entry
// keeps to itself before any is.
constexpr int kWarmTextsPerFrame = 2;
constexpr long kWarmAfterFrames = 2;

float Number(const Json& node, const char* key, float fallback) {
    auto it = node.find(key);
    return it != node.end() && it->is_number() ? it->get<float>() : fallback;
}
bool Flag(const Json& node, const char* key, bool fallback) {
    auto it = node.find(key);
    return it != node.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
Vec2 Pair(const Json& node, const char* key, Vec2 fallback) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_array() || it->size() < 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// Walks a template's entries as a copy at the top of the scene would be laid out and drawn:
// the width of each UI rectangle (which decides whether a text wraps), the scale each text is
// drawn at, and the sheets of its images. Entries that copy another template are left out.
struct TemplateWalk {
    float uiScale = 1, screenW = 0, insetW = 0;
    std::function<void(const std::string&, float px, int align, bool outline, float w)> onText;
    std::function<void(const std::string&)> onSheet;

    void Node(const Json& node, float parentW, float sx, float sy, bool inCanvas, bool underRect) {
        if (!node.is_object() || node.contains("template")) return;
        if (auto sc = node.find("scale"); sc != node.end() && sc->is_array() && sc->size() >= 2 &&
                                          (*sc)[0].is_number() && (*sc)[1].is_number()) {
            sx *= (*sc)[0].get<float>();
            sy *= (*sc)[1].get<float>();
        }
        float w = parentW;
        bool rect = underRect;
        const Json* text = nullptr;
        auto cs = node.find("components");
        if (cs != node.end() && cs->is_array()) {
            for (const Json& c : *cs) {
                if (!c.is_object()) continue;
                auto type = c.find("type");
                if (type == c.end() || !type->is_string()) continue;
                const std::string& t = type->get_ref<const std::string&>();
                if (t == "Canvas") inCanvas = true;
            }
            for (const Json& c : *cs) {
                if (!c.is_object() || !inCanvas) continue;
                auto type = c.find("type");
                if (type == c.end() || !type->is_string()) continue;
                const std::string& t = type->get_ref<const std::string&>();
                if (t == "UIRect") {
                    const UIRect defaults;
                    const bool stretch = Flag(c, "stretch", defaults.stretch);
                    // As UIRect::ScreenRect: a rectangle on the canvas itself keeps out of the
                    // screen's insets unless it stretches over the whole screen.
                    const float parent = underRect ? parentW : stretch ? screenW : insetW;
                    if (stretch)
                        w = parent - 2 * Pair(c, "offset", defaults.offset).x * uiScale;
                    else
                        w = Pair(c, "size", defaults.size).x * uiScale * std::fabs(sx);
                    rect = true;
                } else if (t == "Image") {
                    auto sprite = c.find("sprite");
                    if (sprite != c.end() && sprite->is_string() && onSheet)
                        onSheet(std::string(SplitSpriteName(sprite->get_ref<const std::string&>()).sheet));
                } else if (t == "Text") {
                    text = &c;
                }
            }
        }
        if (text && onText) {
            const Text defaults;
            auto s = text->find("text");
            if (s != text->end() && s->is_string() && !s->get_ref<const std::string&>().empty()) {
                auto al = text->find("align");
                const std::string align = al != text->end() && al->is_string() ? al->get<std::string>() : defaults.align;
                onText(s->get<std::string>(), Number(*text, "fontSize", defaults.fontSize) * uiScale * std::fabs(sy),
                       static_cast<int>(TextRenderer::AlignFromName(align)), Flag(*text, "outline", defaults.outline), w);
            }
        }
        if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
            for (const Json& k : *ch) Node(k, w, sx, sy, inCanvas, rect);
    }
};

}  // namespace

void Renderer::ListWarm(Engine& e, int w, int h) {
    text_->ReleaseWarmed();
    warmTexts_.clear();
    warmSheets_.clear();
    warmTextAt_ = warmSheetAt_ = 0;
    warmFrames_ = 0;
    warmW_ = w;
    warmH_ = h;
    warmScene_ = e.SceneName();
    warmEngine_ = &e;
    TemplateWalk walk;
    walk.uiScale = Canvas::Scale(w, h);
    walk.screenW = static_cast<float>(w);
    const Insets in = e.input().safeInsets();
    walk.insetW = static_cast<float>(w) - in.left - in.right;
    walk.onText = [&](const std::string& text, float px, int align, bool outline, float width) {
        warmTexts_.push_back({text, px, width, align, outline});
    };
    walk.onSheet = [&](const std::string& sheet) {
        if (std::find(warmSheets_.begin(), warmSheets_.end(), sheet) == warmSheets_.end()) warmSheets_.push_back(sheet);
    };
    for (const std::string& name : e.PreloadedTemplates()) {
        std::shared_ptr<const Json> doc;
        try {
            doc = e.ContentDoc(name);
        } catch (const std::exception&) {
            continue;  // the copy that needs it says what is wrong
        }
        if (doc) walk.Node(*doc, static_cast<float>(w), 1, 1, false, false);
    }
}

void Renderer::WarmTemplates(Engine& e, int w, int h) {
    if (warmEngine_ != &e || warmScene_ != e.SceneName() || warmW_ != w || warmH_ != h) ListWarm(e, w, h);
    if (++warmFrames_ <= kWarmAfterFrames) return;
    int budget = kWarmTextsPerFrame;
    while (budget > 0 && warmSheetAt_ < warmSheets_.size()) {
        const std::string& name = warmSheets_[warmSheetAt_++];
        if (const SpriteSheet* sheet = SpriteStore::Get().Sheet(name))
            for (const SpriteFrame& f : sheet->frames) {
                const std::string key = name + "#" + f.name;
                if (!textures_.count(key)) {
                    Texture(SpriteRef{key});
                    --budget;
                }
            }
    }
    while (budget > 0 && warmTextAt_ < warmTexts_.size()) {
        const WarmText& t = warmTexts_[warmTextAt_++];
        if (text_->Warm(t.text, t.px, static_cast<TextRenderer::Align>(t.align), t.outline, t.w)) --budget;
    }
    // The counters on screen, one up.
    while (budget > 0 && text_->WarmNextNumber()) --budget;
}

void Renderer::Touch(SDL_Renderer* r, SDL_Texture* target) {
    SDL_Texture* before = SDL_GetRenderTarget(r);
    if (SDL_SetRenderTarget(r, target) != 0) return;
    Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
    SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderFlush(r);
    SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
    SDL_SetRenderTarget(r, before);
}

void Renderer::WarmDrawing() {
    if (drawingWarmed_) return;
    static constexpr SDL_Rect kOne{0, 0, 1, 1};
    drawingWarmed_ = true;
    // The kinds of target the frames draw into: the screen, pictures in the screen's format
    // (the still, the composed panel, the static layers' pieces) and plain RGBA ones.
    SDL_Window* window = SDL_RenderGetWindow(r_);
    Uint32 screen = window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
    if (screen == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(screen)) screen = SDL_PIXELFORMAT_RGB888;
    // The kinds of picture they copy: sprites (RGBA), texts and stretched copies (ARGB), strips,
    // stills and pieces in the screen's format.
    const Uint32 pictures[] = {SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_ARGB8888, screen};
    std::vector<SDL_Texture*> made;
    for (Uint32 format : pictures) {
        SDL_Texture* t = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STATIC, 2, 2);
        if (!t) continue;
        const Uint32 px[4] = {0xFFFFFFFFu, 0x80808080u, 0xFFFFFFFFu, 0x80808080u};
        SDL_UpdateTexture(t, nullptr, px, 8);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        made.push_back(t);
    }
    SDL_Texture* before = SDL_GetRenderTarget(r_);
    std::vector<SDL_Texture*> targets{nullptr};
    for (Uint32 format : {screen, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA8888)})
        if (SDL_Texture* t = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_TARGET, 4, 4)) {
            SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
            targets.push_back(t);
            made.push_back(t);
        }
    for (SDL_Texture* target : targets) {
        if (SDL_SetRenderTarget(r_, target) != 0) continue;
        // Each blending unclipped and clipped (a clipped drawing is a kind of its own to some
        // drivers).
        for (int kind = 0; kind < 4; ++kind) {
            const SDL_BlendMode blend = kind % 2 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
            const SDL_Rect clip{0, 0, 2, 2};
            SDL_RenderSetClipRect(r_, kind >= 2 ? &clip : nullptr);
            SDL_SetRenderDrawBlendMode(r_, blend);
            SDL_SetRenderDrawColor(r_, 40, 40, 40, 128);
            const SDL_Rect one{0, 0, 1, 1};
            SDL_RenderFillRect(r_, &one);
            SDL_RenderDrawLine(r_, 0, 0, 1, 0);
            SDL_RenderDrawRect(r_, &clip);
            const SDL_Vertex v[3] = {{{0, 0}, {255, 255, 255, 128}, {0, 0}},
                                     {{1, 0}, {255, 255, 255, 128}, {0, 0}},
                                     {{0, 1}, {255, 255, 255, 128}, {0, 0}}};
            SDL_RenderGeometry(r_, nullptr, v, 3, nullptr, 0);
            for (SDL_Texture* t : made) {
                if (t == target) continue;
                SDL_SetTextureBlendMode(t, blend);
                SDL_SetTextureColorMod(t, 200, 200, 200);
                SDL_SetTextureAlphaMod(t, 128);
                SDL_RenderCopy(r_, t, nullptr, &one);
                const SDL_FRect turned{0, 0, 2, 2};
                SDL_RenderCopyExF(r_, t, nullptr, &turned, 30, nullptr, SDL_FLIP_HORIZONTAL);
                SDL_SetTextureColorMod(t, 255, 255, 255);
                SDL_SetTextureAlphaMod(t, 255);
                SDL_RenderCopy(r_, t, nullptr, &one);
            }
            SDL_RenderClear(r_);
        }
        SDL_RenderSetClipRect(r_, nullptr);
        // Run now: the driver builds what these need before the frames that show.
        Uint32 pixel = 0;
        SDL_RenderReadPixels(r_, &kOne, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
    SDL_SetRenderTarget(r_, before);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    for (SDL_Texture* t : made) SDL_DestroyTexture(t);
}

}  // namespace engine
