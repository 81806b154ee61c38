#include "engine/backend/sdl/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "engine/backend/sdl/GameClock.h"
#include "engine/backend/sdl/TextRenderer.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "engine/media/Tilemap.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

// The look of the touch-control kit, from content when these sheets exist; drawn shapes otherwise.
constexpr const char* kStickBase = "sprites/ui_joystick_base";
constexpr const char* kStickKnob = "sprites/ui_joystick_knob";
constexpr const char* kJumpUp = "sprites/ui_jump#up";
constexpr const char* kJumpDown = "sprites/ui_jump#down";

// Values outside 0..1 are clamped first, which lets Shade brighten with factors above 1 without
// wrapping round. 0.5 becomes 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A steady colour for something that has no picture, so it still reads as itself.
Color ColourFor(std::string_view name) {
    // An FNV-1a hash of the name, so the same name gets the same colour in each run. Each channel
    // takes one byte of it and maps it to 0.35..0.85, away from black and white.
    uint32_t h = 2166136261u;
    for (char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    auto part = [&](int shift) { return 0.35f + 0.5f * static_cast<float>((h >> shift) & 0xFF) / 255.f; };
    return {part(0), part(8), part(16), 1};
}

// Takes the short way round. From 350 to 10 the raw difference of -340 becomes 20, so halfway is
// 360 and not 180.
float LerpAngle(float a, float b, float t) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return a + d * t;
}

// Textures without a see-through pixel are marked, and copied without blending while they are
// drawn upright and fully opaque: much cheaper for the software renderer (sky, ground, bricks).
// A turned copy has see-through corners, so it always blends.
char kOpaqueMark;

// Colour, alpha and blend mode are stored on the texture, and cached textures are shared between
// objects, so this has to run before each copy or the last user's tint would remain.
void ApplyMod(SDL_Texture* t, Color c, bool upright) {
    Uint8 a = Byte(c.a);
    SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(t, a);
    bool opaque = upright && a == 255 && SDL_GetTextureUserData(t) == &kOpaqueMark;
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

// The body an object is drawn by, if it is drawn between steps.
const Rigidbody2D* InterpolatedBody(const GameObject& o) {
    // Null means the object is drawn exactly at its transform: it has no body, the body is
    // disabled, not simulated or static, or its position no longer equals the one the step ended
    // on.
    auto* rb = o.GetComponent<Rigidbody2D>();
    if (!rb || !rb->enabled() || !rb->simulated() || rb->bodyType() == BodyType::Static) return nullptr;
    // Moved by game code since the step: drawn where it was put.
    if (!(o.transform().position().xy() == rb->stepEndPosition())) return nullptr;
    return rb;
}

// How many rows the strip copied over a large see-through fill has, and the area from which a
// fill is laid so.
constexpr int kStripRows = 16;
constexpr int kStripArea = 64 * 64;

// The bands and margins around the world.
constexpr SDL_Color kMargin{26, 28, 44, 255};

// Maps world units to screen pixels around a centre. With h = 192, ppu = 16 and cy = 0, world y =
// 6 lands on row 0 and y = -6 on row 192, since rows count downwards. Left to Top are the world
// coordinates of the screen's edges and need ppu above 0.
struct View {
    int w = 0, h = 0;
    float cx = 0, cy = 0, ppu = 1;
    float Sx(float x) const { return (x - cx) * ppu + static_cast<float>(w) * 0.5f; }
    float Sy(float y) const { return static_cast<float>(h) * 0.5f - (y - cy) * ppu; }
    float Left() const { return cx - static_cast<float>(w) * 0.5f / ppu; }
    float Right() const { return cx + static_cast<float>(w) * 0.5f / ppu; }
    float Bottom() const { return cy - static_cast<float>(h) * 0.5f / ppu; }
    float Top() const { return cy + static_cast<float>(h) * 0.5f / ppu; }
};

enum class Kind { Background, Tiles, Sprite, Particles };
// One thing to draw in the world. `kind` must match the real type of `c`, because the drawing
// loops static_cast on it. The offsets move the item from its transform to its place between two
// physics steps.
struct WorldItem {
    Kind kind;
    Behaviour* c;
    int order;
    Vec2 offset;
    float rotOffset;
};

// Boxes on the screen (SDL's pixels). An empty box stands for nothing drawn.
bool Empty(const SDL_FRect& b) { return b.w <= 0 || b.h <= 0; }
void Grow(SDL_FRect& into, const SDL_FRect& b) {
    if (Empty(b)) return;
    if (Empty(into)) {
        into = b;
        return;
    }
    const float x0 = std::min(into.x, b.x), y0 = std::min(into.y, b.y);
    const float x1 = std::max(into.x + into.w, b.x + b.w), y1 = std::max(into.y + into.h, b.y + b.h);
    into = {x0, y0, x1 - x0, y1 - y0};
}
bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
    return !Empty(a) && !Empty(b) && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// One touch-control kit, or one UI object's own drawing (its children are pieces of their own),
// as the record pass saw it over a cover: the sum of what it draws and the box it draws in (a
// pixel wider all round than any picture, so rounding never reaches past it).
struct Renderer::Piece {
    uint64_t hash = 0;
    SDL_FRect box{};
    int draws = 0;
    bool fillsScreen = false;  // its one drawing is a plain fill of the whole screen
    Color fill{};
};

// The cover with the pieces that stayed the same, composed into one picture of the screen's size.
struct Renderer::Composite {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    int failedW = 0, failedH = 0;  // the size no texture could be made at
    uint64_t cover = 0;        // the cover's stamp it holds; 0: nothing yet
    std::vector<Piece> held;   // every piece of the frame it was drawn for
    std::vector<char> in;      // which of those it holds
    std::vector<Piece> now, last;  // this frame's pieces and the last frame's
    uint64_t lastCover = 0;        // the cover the last frame was drawn over
    ~Composite() {
        if (tex) SDL_DestroyTexture(tex);
    }
};

// A frame is gone through twice: first only to sum up what it would draw (every SDL call below
// goes through `record`), then, when that differs from the last frame drawn, to draw it.
struct Renderer::Frame {
    Renderer& R;
    Engine& e;
    SDL_Renderer* r;
    View view;
    float alpha = 0;
    float uiScale = 1;
    std::vector<WorldItem> world;
    std::vector<Canvas*> canvases;
    Camera* cam = nullptr;
    // The part of the screen the world is drawn in (SDL's pixels, from the top), when it is not
    // the whole screen; the rest is plain.
    std::optional<SDL_Rect> worldRect{};
    bool record = false;
    // A half-turned camera: every world picture lands point-mirrored about the target's middle,
    // drawn so directly (with both flips), so no turned copy of the whole screen is needed.
    bool mirror = false;
    bool inWorld = false;  // drawing the world (not the touch controls or the UI)
    static constexpr uint64_t kSeed = 1469598103934665603ull;
    uint64_t hash = kSeed;
    // Over a cover: the record pass notes each piece here; the draw pass draws only the pieces
    // marked in drawOnly (all when it is null).
    std::vector<Piece>* pieces = nullptr;
    const std::vector<char>* drawOnly = nullptr;
    const SDL_FRect* within = nullptr;  // and of those only the ones reaching into this box
    size_t pieceAt = 0;
    Piece* open = nullptr;  // the piece being recorded
    // Capturing: the draw pass keeps each drawing step here instead of drawing it.
    Steps* capture = nullptr;
    template <class F>
    void Do(F&& step) {
        if (capture)
            capture->emplace_back(std::forward<F>(step));
        else
            step();
    }

    void RunUi();
    bool Covered(uint64_t stamp, float dim);
    // The whole pixels a box reaches into, within the target.
    SDL_Rect PixelsOf(const SDL_FRect& b) const {
        const int x0 = std::max(0, static_cast<int>(std::floor(b.x)));
        const int y0 = std::max(0, static_cast<int>(std::floor(b.y)));
        const int x1 = std::min(view.w, static_cast<int>(std::ceil(b.x + b.w)));
        const int y1 = std::min(view.h, static_cast<int>(std::ceil(b.y + b.h)));
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    void DimFill(Color c, float a);
    // A see-through fill of whole pixels (within the clip rectangle) laid as copies of a strip of
    // its colour; false when that cannot be done here, having drawn nothing.
    bool StripFill(SDL_Rect rc, SDL_Color s);
    template <class F>
    void DrawPiece(F&& body) {
        const size_t i = pieceAt++;
        if (record) {
            if (!pieces) {
                body();
                return;
            }
            const uint64_t outer = hash;
            hash = kSeed;
            Piece p;
            open = &p;
            body();
            open = nullptr;
            p.hash = hash;
            p.fillsScreen = p.fillsScreen && p.draws == 1;
            hash = outer;
            MixAll(p.hash);
            pieces->push_back(p);
            return;
        }
        if (drawOnly && (i >= drawOnly->size() || !(*drawOnly)[i])) return;
        if (within && (i >= R.comp_->now.size() || !Overlap(R.comp_->now[i].box, *within))) return;
        ++R.uiDraws_;
        body();
    }
    // Notes a drawing of the piece being recorded.
    void Note(SDL_FRect d, bool plainFill = false, Color c = {}) {
        if (!open) return;
        if (++open->draws == 1) {
            open->fillsScreen = plainFill && d.x <= 0 && d.y <= 0 && d.x + d.w >= static_cast<float>(view.w) &&
                                d.y + d.h >= static_cast<float>(view.h);
            open->fill = c;
        }
        if (Empty(d)) return;
        Grow(open->box, {std::floor(d.x) - 1, std::floor(d.y) - 1, std::ceil(d.w) + 3, std::ceil(d.h) + 3});
    }

    void StaticPass(StaticLayers& st, const std::vector<WorldItem>& items, size_t count);
    SDL_Texture* PaintChunk(StaticLayers& st, const std::vector<WorldItem>& items, size_t count, float x0);
    void PaintAhead(StaticLayers& st, const std::vector<WorldItem>& items, size_t count, int k0, int k1);
    void RunAll(size_t staticCount, StaticLayers& st);
    void RunWorld(size_t staticCount, StaticLayers& st);

    // --- the sum of what is drawn ---
    void Mix(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    }
    template <class... T>
    void MixAll(const T&... v) {
        (Mix(&v, sizeof v), ...);
    }
    void MixRect(const SDL_FRect& d) { MixAll(d.x, d.y, d.w, d.h); }

    // Where a rectangle lands under the half turn, and the flip that turns its picture with it.
    SDL_FRect Turned(const SDL_FRect& d) const {
        return {static_cast<float>(view.w) - d.x - d.w, static_cast<float>(view.h) - d.y - d.h, d.w, d.h};
    }
    SDL_Rect Turned(const SDL_Rect& d) const { return {view.w - d.x - d.w, view.h - d.y - d.h, d.w, d.h}; }
    static SDL_RendererFlip Turned(SDL_RendererFlip f) {
        return static_cast<SDL_RendererFlip>(f ^ (SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL));
    }
    void MixColour(Color c) { MixAll(c.r, c.g, c.b, c.a); }

    // In the world, with the software renderer: t's picture stretched to w x h and flipped (see
    // Renderer::UsesSized); nullptr when it is copied as it is. An upright opaque picture is:
    // stretching it on the way costs the renderer no more than copying a stretched one. The copy
    // takes t's colour, alpha and blending when it is drawn (CarryMods): a step kept for later
    // draws with the ones its SetMod step gave t.
    SDL_Texture* SizedCopy(SDL_Texture* t, SDL_RendererFlip flip, int w, int h) {
        if (!inWorld || !R.UsesSized() || !R.bakeStretched) return nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(t, &blend);
        if (flip == SDL_FLIP_NONE && blend == SDL_BLENDMODE_NONE) return nullptr;
        return R.Sized(t, flip, w, h);
    }
    static void CarryMods(SDL_Texture* from, SDL_Texture* to) {
        Uint8 cr = 255, cg = 255, cb = 255, a = 255;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_GetTextureColorMod(from, &cr, &cg, &cb);
        SDL_GetTextureAlphaMod(from, &a);
        SDL_GetTextureBlendMode(from, &blend);
        SDL_SetTextureColorMod(to, cr, cg, cb);
        SDL_SetTextureAlphaMod(to, a);
        SDL_SetTextureBlendMode(to, blend);
    }
    // A whole number of pixels, as a rectangle of the world's pictures has.
    static bool Whole(float v) { return v == std::floor(v) && std::fabs(v) < 1e6f; }

    void SetMod(SDL_Texture* t, Color c, bool upright = true) {
        if (record) {
            MixAll('m', t, upright);
            MixColour(c);
            return;
        }
        Do([t, c, upright] { ApplyMod(t, c, upright); });
    }
    void CopyF(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& d, const SpriteFrame* pixels = nullptr) {
        if (record) {
            MixAll('c', t);
            if (src) MixAll(src->x, src->y, src->w, src->h);
            MixRect(d);
            Note(d);
            return;
        }
        const SDL_FRect at = mirror ? Turned(d) : d;
        const SDL_RendererFlip f = mirror ? Turned(SDL_FLIP_NONE) : SDL_FLIP_NONE;
        if (!src && Whole(at.x) && Whole(at.y) && Whole(at.w) && Whole(at.h))
            if (SDL_Texture* sized = SizedCopy(t, f, static_cast<int>(at.w), static_cast<int>(at.h))) {
                Do([r = r, t, sized, at] {
                    CarryMods(t, sized);
                    SDL_RenderCopyF(r, sized, nullptr, &at);
                });
                return;
            }
        // The software renderer places a copy at the whole pixels below its corner.
        if (pixels && !capture && !mirror && R.software_ && R.bakeStretched) {
            const SDL_Rect to{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
            if (SDL_Texture* b = R.Baked(t, *pixels, src, to.w, to.h)) {
                SDL_RenderCopy(r, b, nullptr, &to);
                return;
            }
        }
        const bool hasSrc = src != nullptr;
        const SDL_Rect s = hasSrc ? *src : SDL_Rect{};
        if (mirror) {
            Do([r = r, t, hasSrc, s, at, f] { SDL_RenderCopyExF(r, t, hasSrc ? &s : nullptr, &at, 0, nullptr, f); });
            return;
        }
        Do([r = r, t, hasSrc, s, d] { SDL_RenderCopyF(r, t, hasSrc ? &s : nullptr, &d); });
    }
    void CopyEx(SDL_Texture* t, const SDL_Rect& d, SDL_RendererFlip flip) {
        if (record) {
            MixAll('e', t, d.x, d.y, d.w, d.h, flip);
            Note({static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.w), static_cast<float>(d.h)});
            return;
        }
        const SDL_Rect at = mirror ? Turned(d) : d;
        const SDL_RendererFlip f = mirror ? Turned(flip) : flip;
        if (SDL_Texture* sized = SizedCopy(t, f, at.w, at.h)) {
            Do([r = r, t, sized, at] {
                CarryMods(t, sized);
                SDL_RenderCopy(r, sized, nullptr, &at);
            });
            return;
        }
        if (f == SDL_FLIP_NONE) {
            Do([r = r, t, at] { SDL_RenderCopy(r, t, nullptr, &at); });
            return;
        }
        Do([r = r, t, at, f] { SDL_RenderCopyEx(r, t, nullptr, &at, 0, nullptr, f); });
    }
    void CopyExF(SDL_Texture* t, const SDL_FRect& d, double angle, SDL_FPoint centre, SDL_RendererFlip flip) {
        if (record) {
            MixAll('x', t, angle, centre.x, centre.y, flip);
            MixRect(d);
            // Turned about its centre: within the circle through its farthest corner.
            const float cx = d.x + centre.x, cy = d.y + centre.y;
            const float rx = std::max(centre.x, d.w - centre.x), ry = std::max(centre.y, d.h - centre.y);
            const float reach = std::hypot(rx, ry);
            Note({cx - reach, cy - reach, 2 * reach, 2 * reach});
            return;
        }
        if (mirror) {
            const SDL_FRect m = Turned(d);
            const SDL_FPoint c{d.w - centre.x, d.h - centre.y};
            Do([r = r, t, m, angle, c, flip] { SDL_RenderCopyExF(r, t, nullptr, &m, angle, &c, Turned(flip)); });
            return;
        }
        Do([r = r, t, d, angle, centre, flip] { SDL_RenderCopyExF(r, t, nullptr, &d, angle, &centre, flip); });
    }
    void Geometry(const std::vector<SDL_Vertex>& v, const std::vector<int>& idx) {
        if (record) {
            Mix("g", 1);
            for (const SDL_Vertex& x : v) MixAll(x.position.x, x.position.y, x.color.r, x.color.g, x.color.b, x.color.a);
            Mix(idx.data(), idx.size() * sizeof(int));
            if (open && !v.empty()) {
                float x0 = v[0].position.x, y0 = v[0].position.y, x1 = x0, y1 = y0;
                for (const SDL_Vertex& x : v) {
                    x0 = std::min(x0, x.position.x);
                    y0 = std::min(y0, x.position.y);
                    x1 = std::max(x1, x.position.x);
                    y1 = std::max(y1, x.position.y);
                }
                Note({x0, y0, x1 - x0, y1 - y0});
            }
            return;
        }
        if (mirror) {
            std::vector<SDL_Vertex> m = v;
            for (SDL_Vertex& x : m)
                x.position = {static_cast<float>(view.w) - x.position.x, static_cast<float>(view.h) - x.position.y};
            if (capture) {
                Do([r = r, m = std::move(m), idx] {
                    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                    SDL_RenderGeometry(r, nullptr, m.data(), static_cast<int>(m.size()), idx.data(), static_cast<int>(idx.size()));
                });
                return;
            }
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(r, nullptr, m.data(), static_cast<int>(m.size()), idx.data(), static_cast<int>(idx.size()));
            return;
        }
        if (capture) {
            Do([r = r, v, idx] {
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
            });
            return;
        }
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    }
    void DrawText(std::string_view text, float size, Color c, TextRenderer::Align align, bool outline, float x, float y,
              float w, float h) {
        if (record) {
            MixAll('t', size, align, outline, x, y, w, h);
            MixColour(c);
            Mix(text.data(), text.size());
            if (R.slice_ && !open && !R.slice_->Over()) {
                float b[4];
                const size_t before = R.text().cachedCount();
                R.text().Box(text, size, c, align, outline, x, y, w, h, b);  // makes its texture
                if (R.text().cachedCount() != before) ++R.slice_->made;
            }
            if (open) {
                float b[4];
                R.text().Box(text, size, c, align, outline, x, y, w, h, b);
                Note({b[0], b[1], b[2], b[3]});
            }
            return;
        }
        R.text().Draw(text, size, c, align, outline, x, y, w, h);
    }

    // Walks the tree depth first and sorts what it meets into world items and canvases. An
    // inactive or destroyed object hides its whole subtree. `parentOffset` is the shift of the
    // nearest body above.
    void Collect(GameObject* o, Vec2 parentOffset, bool inCanvas) {
        if (o->destroyed() || !o->activeSelf()) return;
        Vec2 offset = parentOffset;
        float rotOffset = 0;
        if (o->GetComponent<Rigidbody2D>()) {
            // A body moves by its own steps, so its shift replaces the inherited one instead of
            // adding to it.
            offset = {};
            if (const Rigidbody2D* rb = InterpolatedBody(*o)) {
                Vec2 a = rb->stepStartPosition(), b = rb->stepEndPosition();
                // The shift from the step's end, where the transform is, back to the blended
                // place. From 2 to 3 at alpha 0.25 it is 2 + 0.25 - 3 = -0.75, so the object shows
                // at 2.25.
                offset = a + (b - a) * alpha - b;
                rotOffset = LerpAngle(rb->stepStartRotation(), rb->stepEndRotation(), alpha) - rb->stepEndRotation();
            }
        }
        for (auto& c : o->components()) {
            Behaviour* b = c.get();
            if (!b->alive() || !b->enabled()) continue;
            // Only the outermost canvas is listed. DrawUi later walks everything below it, so
            // listing a nested one would draw it twice.
            if (auto* cv = dynamic_cast<Canvas*>(b); cv && !inCanvas) {
                canvases.push_back(cv);
                inCanvas = true;
            }
            if (inCanvas) continue;
            // Only sprites take the turn offset as well. Particles get no offset at all, because
            // DrawParticles uses their stored positions directly as world positions.
            if (auto* s = dynamic_cast<SpriteRenderer*>(b))
                world.push_back({Kind::Sprite, b, s->sortingOrder, offset, rotOffset});
            else if (auto* t = dynamic_cast<Tilemap*>(b))
                world.push_back({Kind::Tiles, b, t->sortingOrder, offset, 0});
            else if (auto* p = dynamic_cast<ParticleSystem*>(b))
                world.push_back({Kind::Particles, b, p->sortingOrder, {}, 0});
            else if (auto* bg = dynamic_cast<BackgroundLayer*>(b))
                world.push_back({Kind::Background, b, bg->sortingOrder, offset, 0});
        }
        // Copy: nothing should change the tree while drawing, but stay safe if it does.
        auto kids = o->children();
        // Children inherit the positional shift but not the rotation offset, which applies to this
        // object's own sprites.
        for (GameObject* k : kids) Collect(k, offset, inCanvas);
    }

    // --- primitives ---

    void FillRect(SDL_FRect rc, Color c) {
        if (record) {
            Mix("f", 1);
            MixRect(rc);
            MixColour(c);
            Note(rc, true, c);
            return;
        }
        const SDL_Color s = ToSdl(c);
        if (mirror) rc = Turned(rc);
        // A large see-through fill on whole pixels (a panel's shade) goes as strips.
        if (!capture && s.a > 0 && s.a < 255 && rc.w * rc.h >= static_cast<float>(kStripArea) &&
            rc.x == std::floor(rc.x) && rc.y == std::floor(rc.y) && rc.w == std::floor(rc.w) &&
            rc.h == std::floor(rc.h) &&
            StripFill({static_cast<int>(rc.x), static_cast<int>(rc.y), static_cast<int>(rc.w), static_cast<int>(rc.h)}, s))
            return;
        Do([r = r, s, rc] {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, s.r, s.g, s.b, s.a);
            SDL_RenderFillRectF(r, &rc);
        });
    }
    void OutlineRect(SDL_FRect rc, Color c) {
        if (record) {
            Mix("o", 1);
            MixRect(rc);
            MixColour(c);
            Note({rc.x - 1, rc.y - 1, rc.w + 2, rc.h + 2});
            return;
        }
        const SDL_Color s = ToSdl(c);
        if (mirror) rc = Turned(rc);
        Do([r = r, s, rc] {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, s.r, s.g, s.b, s.a);
            SDL_RenderDrawRectF(r, &rc);
        });
    }
    void FillPolygon(const std::vector<SDL_FPoint>& pts, Color c) {
        if (pts.size() < 3) return;
        SDL_Color s = ToSdl(c);
        std::vector<SDL_Vertex> v;
        std::vector<int> idx;
        for (const SDL_FPoint& p : pts) v.push_back({p, s, {0, 0}});
        for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
        Geometry(v, idx);
    }
    void FillCircle(float cx, float cy, float rad, Color c) {
        std::vector<SDL_FPoint> pts;
        int n = std::clamp(static_cast<int>(rad * 0.8f), 16, 64);
        for (int i = 0; i < n; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            pts.push_back({cx + std::cos(a) * rad, cy + std::sin(a) * rad});
        }
        FillPolygon(pts, c);
    }
    void Ring(float cx, float cy, float inner, float outer, Color c) {
        SDL_Color s = ToSdl(c);
        int n = std::clamp(static_cast<int>(outer * 0.8f), 16, 64);
        std::vector<SDL_Vertex> v;
        std::vector<int> idx;
        for (int i = 0; i < n; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            v.push_back({{cx + std::cos(a) * inner, cy + std::sin(a) * inner}, s, {0, 0}});
            v.push_back({{cx + std::cos(a) * outer, cy + std::sin(a) * outer}, s, {0, 0}});
            int i0 = 2 * i, i1 = 2 * i + 1, j0 = 2 * ((i + 1) % n), j1 = j0 + 1;
            idx.insert(idx.end(), {i0, i1, j1, i0, j1, j0});
        }
        Geometry(v, idx);
    }

    // A picture (or a plain stand-in) between local extents around a pivot, turned by rotDeg.
    // Axis-aligned pictures land on whole pixels, so tiles and sprites side by side never show seams.
    void Blit(SDL_Texture* tex, Vec2 pivot, float rotDeg, float left, float right, float bottom, float top,
              SDL_RendererFlip flip, Color c, std::string_view standInName = {}) {
        // The farthest a corner can be from the pivot at any angle: the largest extent times
        // slightly more than the square root of 2. Leaving before anything is recorded also means
        // that movement wholly off screen causes no redraw.
        float reach = std::max({std::fabs(left), std::fabs(right), std::fabs(bottom), std::fabs(top)}) * 1.415f;
        if (pivot.x + reach < view.Left() || pivot.x - reach > view.Right() || pivot.y + reach < view.Bottom() ||
            pivot.y - reach > view.Top())
            return;
        float turn = std::fmod(rotDeg, 360.f);
        // Only turns close to a multiple of a full circle count as upright; a quarter turn goes
        // through the rotated path.
        bool upright = std::fabs(turn) < 0.01f;
        if (!tex) {
            Color fill = Mul(ColourFor(standInName), c);
            std::vector<SDL_FPoint> pts;
            float rad = rotDeg * 3.14159265f / 180.f, cs = std::cos(rad), sn = std::sin(rad);
            // Counter-clockwise from the lower left, so pts[3] is the upper left on screen and
            // pts[1] the lower right, which the outline below depends on.
            Vec2 corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
            for (Vec2 k : corners) {
                Vec2 w{pivot.x + k.x * cs - k.y * sn, pivot.y + k.x * sn + k.y * cs};
                pts.push_back({view.Sx(w.x), view.Sy(w.y)});
            }
            FillPolygon(pts, fill);
            if (upright)
                OutlineRect({pts[3].x, pts[3].y, pts[1].x - pts[3].x, pts[1].y - pts[3].y}, Shade(fill, 0.6f));
            return;
        }
        SetMod(tex, c, upright);
        if (upright) {
            // Edges are rounded, not widths. Two neighbours that share an edge at 10.4 both get
            // 10, whereas rounding position and size apart could leave a gap or an overlap.
            float x0 = std::round(view.Sx(pivot.x + left)), x1 = std::round(view.Sx(pivot.x + right));
            float y0 = std::round(view.Sy(pivot.y + top)), y1 = std::round(view.Sy(pivot.y + bottom));
            // A picture narrower or lower than a pixel can round to nothing and is then left out.
            if (x1 <= x0 || y1 <= y0) return;
            SDL_Rect d{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
            CopyEx(tex, d, flip);
        } else {
            // Unrounded, because snapping would make a turning picture jitter. SDL wants the
            // centre relative to the rectangle's corner, hence the subtraction below.
            SDL_FRect d{view.Sx(pivot.x + left), view.Sy(pivot.y + top), (right - left) * view.ppu,
                        (top - bottom) * view.ppu};
            SDL_FPoint centre{view.Sx(pivot.x) - d.x, view.Sy(pivot.y) - d.y};
            // SDL turns clockwise on a top-down screen; the world turns counter-clockwise.
            CopyExF(tex, d, -rotDeg, centre, flip);
        }
    }

    // --- world ---

    void DrawSprite(SpriteRenderer& s, Vec2 offset, float rotOffset) {
        if (s.sprite.name.empty() || s.color.a <= 0) return;
        const SpriteSheet* sheet = nullptr;
        SDL_Texture* tex = R.Texture(s.sprite, &sheet);
        Transform& t = s.transform();
        Vec3 sc = t.lossyScale();
        // An explicit size on both axes overrides the sheet's size and puts the pivot in the
        // middle. Without a texture the sprite falls back to one unit, also centred.
        bool stretch = s.size.x > 0 && s.size.y > 0;
        float w = stretch ? s.size.x : sheet && tex ? sheet->WorldWidth() : 1.f;
        float h = stretch ? s.size.y : sheet && tex ? sheet->WorldHeight() : 1.f;
        // The sheet's pivot is in pixels; divided by the sheet's size it becomes a fraction of the
        // picture.
        float px = stretch || !sheet || !tex ? 0.5f : sheet->pivotX / static_cast<float>(sheet->width);
        float py = stretch || !sheet || !tex ? 0.5f : sheet->pivotY / static_cast<float>(sheet->height);
        w *= std::fabs(sc.x);
        h *= std::fabs(sc.y);
        // A negative scale or a flip mirrors the picture about its pivot.
        bool hflip = (sc.x < 0) != s.flipX, vflip = (sc.y < 0) != s.flipY;
        // The pivot stays in place and the extents swap sides. With px = 0.25 and w = 4 the
        // picture runs from -1 to 3, and flipped from -3 to 1.
        float left = hflip ? -(1 - px) * w : -px * w, bottom = vflip ? -(1 - py) * h : -py * h;
        int flip = (hflip ? SDL_FLIP_HORIZONTAL : 0) | (vflip ? SDL_FLIP_VERTICAL : 0);
        Blit(tex, t.position().xy() + offset, t.rotation() + rotOffset, left, left + w, bottom, bottom + h,
             static_cast<SDL_RendererFlip>(flip), s.color, s.sprite.name);
    }

    void DrawTiles(Tilemap& tm, Vec2 offset) {
        int rows = tm.Height();
        if (rows == 0 || tm.cellSize <= 0) return;
        Transform& t = tm.transform();
        Vec3 sc = t.lossyScale();
        Vec2 origin = t.position().xy() + offset + Vec2{tm.origin.x * sc.x, tm.origin.y * sc.y};
        float cw = tm.cellSize * std::fabs(sc.x), ch = tm.cellSize * std::fabs(sc.y);
        if (cw <= 0 || ch <= 0) return;
        // Only cells in view are visited. With the left edge at -6, the origin at -8 and cells of
        // 1 unit, the first column is 2. A map wholly out of view ends up with its last index
        // below the first, and the loops do not run.
        int c0 = std::max(0, static_cast<int>(std::floor((view.Left() - origin.x) / cw)));
        int c1 = std::min(tm.Width() - 1, static_cast<int>(std::floor((view.Right() - origin.x) / cw)));
        int b0 = std::max(0, static_cast<int>(std::floor((view.Bottom() - origin.y) / ch)));
        int b1 = std::min(rows - 1, static_cast<int>(std::floor((view.Top() - origin.y) / ch)));
        // One string reused for all lookups, because the tile table is keyed by strings while
        // cells are single characters.
        std::string key(1, ' ');
        for (int fromBottom = b0; fromBottom <= b1; ++fromBottom) {
            // Rows are stored from the top but placed from the bottom: with 3 rows, fromBottom 0
            // reads row 2.
            int row = rows - 1 - fromBottom;
            float y0 = std::round(view.Sy(origin.y + static_cast<float>(fromBottom + 1) * ch));
            float y1 = std::round(view.Sy(origin.y + static_cast<float>(fromBottom) * ch));
            for (int col = c0; col <= c1; ++col) {
                char cell = tm.At(col, row);
                if (Tilemap::IsEmpty(cell)) continue;
                // Both edges are rounded the way Blit does it, so the next cell starts on the very
                // pixel where this one ends.
                float x0 = std::round(view.Sx(origin.x + static_cast<float>(col) * cw));
                float x1 = std::round(view.Sx(origin.x + static_cast<float>(col + 1) * cw));
                key[0] = cell;
                SDL_Texture* tex = nullptr;
                // A cell without an entry, or whose picture cannot be had, leaves this null and is
                // drawn as a plain block.
                if (auto it = tm.tiles.find(key); it != tm.tiles.end()) tex = R.Texture(it->second);
                SDL_FRect d{x0, y0, x1 - x0, y1 - y0};
                if (tex) {
                    SetMod(tex, tm.color);
                    CopyF(tex, nullptr, d);
                } else {
                    // The default look: a block with a lit top edge and a dark rim.
                    Color base = Mul(cell == '#' ? Color{0.48f, 0.30f, 0.21f, 1} : ColourFor(key), tm.color);
                    FillRect(d, base);
                    // The lit strip is an eighth of the block's height but at least one pixel, so
                    // it survives small zooms.
                    FillRect({d.x, d.y, d.w, std::max(1.f, std::round(d.h / 8))}, Shade(base, 1.35f));
                    OutlineRect(d, Shade(base, 0.6f));
                }
            }
        }
    }

    void DrawParticles(ParticleSystem& ps) {
        SDL_Texture* tex = ps.sprite.name.empty() ? nullptr : R.Texture(ps.sprite);
        float half = ps.size * 0.5f;
        for (const auto& p : ps.particles()) {
            Color c = ps.color;
            // Fades in a straight line with age: at 1 second of a lifetime of 4, three quarters of
            // the alpha remain. A lifetime of zero or less means no fading and avoids the
            // division.
            if (ps.lifetime > 0) c.a *= Clamp01(1 - p.age / ps.lifetime);
            if (tex) {
                Blit(tex, p.pos, 0, -half, half, -half, half, SDL_FLIP_NONE, c);
            } else {
                SDL_FRect d{view.Sx(p.pos.x - half), view.Sy(p.pos.y + half), ps.size * view.ppu, ps.size * view.ppu};
                FillRect(d, c);
            }
        }
    }

    void DrawBackground(BackgroundLayer& bg, Vec2 offset) {
        const SpriteSheet* sheet = nullptr;
        SDL_Texture* tex = R.Texture(bg.sprite, &sheet);
        if (!tex || !sheet) return;
        Transform& t = bg.transform();
        Vec3 sc = t.lossyScale();
        float w = sheet->WorldWidth() * std::fabs(sc.x), h = sheet->WorldHeight() * std::fabs(sc.y);
        float px = sheet->pivotX / static_cast<float>(sheet->width), py = sheet->pivotY / static_cast<float>(sheet->height);
        // Without a repeat width the copies lie edge to edge; a smaller value makes them overlap,
        // a larger one leaves gaps.
        float step = bg.repeatWidth > 0 ? bg.repeatWidth : w;
        if (step <= 0 || w <= 0) return;
        Vec2 pos = t.position().xy() + offset;
        // One picture width is added at both ends so that the copies cover the view wherever the
        // pivot lies. For a view from -10 to 10 with width and step 8 this gives k from -3 to 3;
        // Blit drops those outside.
        int k0 = static_cast<int>(std::floor((view.Left() - pos.x - w) / step));
        int k1 = static_cast<int>(std::ceil((view.Right() - pos.x + w) / step));
        if (k1 - k0 > 4096) return;  // a degenerate repeat would never end
        for (int k = k0; k <= k1; ++k)
            Blit(tex, {pos.x + static_cast<float>(k) * step, pos.y}, 0, -px * w, (1 - px) * w, -py * h, (1 - py) * h,
                 SDL_FLIP_NONE, {1, 1, 1, 1});
    }

    // --- UI ---

    SDL_FRect ScreenToSdl(const Rect& rc) const {
        // UI rectangles count y from the bottom of the screen to their lower edge. On a 600 pixel
        // screen, y = 10 with height 50 starts at SDL row 540.
        return {rc.x, static_cast<float>(view.h) - rc.y - rc.h, rc.w, rc.h};
    }

    void NineSlice(SDL_Texture* tex, const SpriteSheet& sheet, const SpriteFrame* frame, Color c, SDL_FRect d, float k) {
        const SpriteBorder& b = sheet.border;
        float kx = k, ky = k;
        if (static_cast<float>(b.left + b.right) * kx > d.w) kx = d.w / static_cast<float>(std::max(1, b.left + b.right));
        if (static_cast<float>(b.top + b.bottom) * ky > d.h) ky = d.h / static_cast<float>(std::max(1, b.top + b.bottom));
        int sx[4] = {0, b.left, sheet.width - b.right, sheet.width};
        int sy[4] = {0, b.top, sheet.height - b.bottom, sheet.height};
        float dx[4] = {d.x, d.x + static_cast<float>(b.left) * kx, d.x + d.w - static_cast<float>(b.right) * kx, d.x + d.w};
        float dy[4] = {d.y, d.y + static_cast<float>(b.top) * ky, d.y + d.h - static_cast<float>(b.bottom) * ky, d.y + d.h};
        for (float& v : dx) v = std::round(v);
        for (float& v : dy) v = std::round(v);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                SDL_Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
                SDL_FRect o{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
                if (s.w <= 0 || s.h <= 0 || o.w <= 0 || o.h <= 0) continue;
                // A part without a see-through pixel (a panel's middle and edges) is copied
                // without blending: the same pixels, at a fraction of the cost in software.
                const bool opaque = !record && frame && Byte(c.a) == 255 && R.OpaquePart(tex, *frame, s.x, s.y, s.w, s.h);
                if (opaque) Do([tex] { SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE); });
                CopyF(tex, &s, o, frame);
                if (opaque) Do([tex] { SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND); });
            }
    }

    // An image: its sprite stretched over the rectangle (nine-sliced when the sheet has a border),
    // else a plain rectangle of its colour. A pressed button shows the sheet's "down" frame in
    // place of "up" when there is one, else a darker, lowered picture.
    void DrawImage(Image& img, SDL_FRect d, bool pressed) {
        Color c = img.color;
        SpriteRef sprite = img.sprite;
        bool swapped = false;
        if (pressed && !sprite.name.empty()) {
            SpriteName n = SplitSpriteName(sprite.name);
            const SpriteSheet* sheet = SpriteStore::Get().Sheet(n.sheet);
            bool isUp = sheet && !sheet->frames.empty() && (n.frame == "up" || (n.frame.empty() && sheet->frames.front().name == "up"));
            if (isUp && sheet->Find("down")) {
                sprite.name = std::string(n.sheet) + "#down";
                swapped = true;
            }
        }
        if (pressed && !swapped) {
            c = Shade(c, 0.75f);
            d.y += std::round(2 * uiScale);
        }
        if (c.a <= 0) return;
        const SpriteSheet* sheet = nullptr;
        const SpriteFrame* frame = nullptr;
        SDL_Texture* tex = sprite.name.empty() ? nullptr : R.Texture(sprite, &sheet, &frame);
        if (!tex || !sheet) {
            FillRect(d, sprite.name.empty() ? c : Mul(ColourFor(sprite.name), c));
            return;
        }
        SetMod(tex, c);
        const SpriteBorder& b = sheet->border;
        if (b.left || b.top || b.right || b.bottom) {
            NineSlice(tex, *sheet, frame, c, d, std::max(1.f, kNineSlicePixel * uiScale));
            return;
        }
        if (img.preserveAspect && sheet->width > 0 && sheet->height > 0) {
            float aspect = static_cast<float>(sheet->width) / static_cast<float>(sheet->height);
            float w = std::min(d.w, d.h * aspect), h = w / aspect;
            d = {d.x + (d.w - w) / 2, d.y + (d.h - h) / 2, w, h};
        }
        CopyF(tex, nullptr, d, frame);
    }

    // The look of a Button whose object has no enabled Image; DrawUi picks one or the other.
    void DrawPlainButton(SDL_FRect d, bool pressed, bool interactable) {
        Color face = interactable ? Color{0.22f, 0.72f, 0.39f, 0.95f} : Color{0.45f, 0.48f, 0.5f, 0.9f};
        if (pressed) {
            face = Shade(face, 0.75f);
            d.y += std::round(2 * uiScale);
        }
        FillRect(d, face);
        FillRect({d.x, d.y, d.w, std::max(1.f, std::round(3 * uiScale))}, Shade(face, 1.3f));
        OutlineRect(d, {0.1f, 0.11f, 0.17f, 1});
    }

    void DrawUi(GameObject* o, SDL_FRect parent) {
        if (o->destroyed() || !o->activeSelf()) return;
        SDL_FRect d = parent;
        if (auto* rt = o->GetComponent<UIRect>(); rt && rt->enabled()) d = ScreenToSdl(rt->ScreenRect(view.w, view.h));
        DrawPiece([&] {
            auto* button = o->GetComponent<Button>();
            bool pressed = button && button->enabled() && button->pressed;
            if (auto* img = o->GetComponent<Image>(); img && img->enabled())
                DrawImage(*img, d, pressed);
            else if (button && button->enabled())
                DrawPlainButton(d, pressed, button->interactable);
            if (auto* tx = o->GetComponent<Text>(); tx && tx->enabled() && !tx->text.empty()) {
                float size = tx->fontSize * uiScale * std::fabs(tx->transform().lossyScale().y);
                SDL_FRect td = d;
                if (pressed) td.y += std::round(2 * uiScale);
                DrawText(tx->text, size, tx->color, TextRenderer::AlignFromName(tx->align), tx->outline, td.x, td.y,
                         td.w, td.h);
            }
        });
        auto kids = o->children();
        for (GameObject* k : kids) DrawUi(k, d);
    }

    // --- the touch-control kit ---

    void DrawKit(TouchControls& kit) {
        float s = kit.Scale();
        const float o = Clamp(kit.opacity, 0.f, 1.f);  // the player's opacity setting
        auto toSdl = [&](Vec2 p) { return Vec2{p.x, static_cast<float>(view.h) - p.y}; };
        Vec2 c = toSdl(kit.JoystickCentre());
        float R0 = kit.joystickRadius * s;
        Vec2 knob = c + Vec2{kit.knobAxis().x, -kit.knobAxis().y} * R0;
        float baseHalf = R0 * 1.15f, knobHalf = R0 * 0.5f;
        // The stick and each button are pieces of their own, so each has a small box.
        DrawPiece([&] {
            const SpriteFrame* pixels = nullptr;
            if (SDL_Texture* base = R.Texture(SpriteRef{kStickBase}, nullptr, &pixels)) {
                SetMod(base, {1, 1, 1, o});
                CopyF(base, nullptr, {c.x - baseHalf, c.y - baseHalf, 2 * baseHalf, 2 * baseHalf}, pixels);
            } else {
                FillCircle(c.x, c.y, baseHalf, {1, 1, 1, 0.18f * o});
                Ring(c.x, c.y, baseHalf - 3 * s, baseHalf, {1, 1, 1, 0.45f * o});
            }
            if (SDL_Texture* kt = R.Texture(SpriteRef{kStickKnob}, nullptr, &pixels)) {
                SetMod(kt, {1, 1, 1, (kit.stickHeld() ? 1.f : 0.85f) * o});
                CopyF(kt, nullptr, {knob.x - knobHalf, knob.y - knobHalf, 2 * knobHalf, 2 * knobHalf}, pixels);
            } else {
                FillCircle(knob.x, knob.y, knobHalf, {1, 1, 1, (kit.stickHeld() ? 0.65f : 0.45f) * o});
            }
        });
        for (size_t i = 0; i < kit.buttonNames.size(); ++i) {
            DrawPiece([&] {
                Vec2 b = toSdl(kit.ButtonCentre(i));
                float rad = kit.buttonRadius * s;
                bool held = kit.ButtonHeld(i);
                SDL_Texture* tex = nullptr;
                const SpriteFrame* pixels = nullptr;
                if (kit.buttonNames[i] == kit.jumpButtonName) {
                    tex = R.Texture(SpriteRef{held ? kJumpDown : kJumpUp}, nullptr, &pixels);
                    if (!tex && held) tex = R.Texture(SpriteRef{kJumpUp}, nullptr, &pixels);
                }
                if (tex) {
                    SetMod(tex, {1, 1, 1, o});
                    CopyF(tex, nullptr, {b.x - rad, b.y - rad, 2 * rad, 2 * rad}, pixels);
                    return;
                }
                FillCircle(b.x, b.y, held ? rad * 0.94f : rad, {1, 1, 1, (held ? 0.45f : 0.22f) * o});
                Ring(b.x, b.y, rad - 3 * s, rad, {1, 1, 1, 0.5f * o});
                std::string label = kit.buttonNames[i];
                if (label.size() > 6 && label.ends_with("Button")) label.resize(label.size() - 6);
                DrawText(label, 22 * s, {1, 1, 1, 0.9f}, TextRenderer::Align::Center, true, b.x - rad, b.y - rad, 2 * rad,
                     2 * rad);
            });
        }
    }
};

Renderer::Renderer(SDL_Renderer* r)
    : r_(r),
      text_(std::make_unique<TextRenderer>(r)),
      static_(std::make_unique<StaticLayers>()),
      comp_(std::make_unique<Composite>()) {
    SDL_RendererInfo info{};
    software_ = r_ && SDL_GetRendererInfo(r_, &info) == 0 && info.name && std::string_view(info.name) == "software";
}

Renderer::~Renderer() {
    comp_.reset();
    static_.reset();
    text_.reset();
    if (turnTarget_) SDL_DestroyTexture(turnTarget_);
    for (auto& [k, s] : stretched_)
        if (s.tex) SDL_DestroyTexture(s.tex);
    if (strip_) SDL_DestroyTexture(strip_);
    for (auto& [k, t] : textures_)
        if (t) SDL_DestroyTexture(t);
}

SDL_Texture* Renderer::MakeTexture(const SpriteFrame& f) {
    // A frame without pixels yields null, which the drawing code treats like a missing picture.
    if (f.width <= 0 || f.height <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, f.width, f.height);
    if (!t) return nullptr;
    // Frames hold one 0xRRGGBBAA value per pixel, which is this packed format.
    SDL_UpdateTexture(t, nullptr, f.rgba.data(), f.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);  // crisp pixel art at any zoom
    // The lowest byte of each pixel is its alpha. One pixel below 255 is enough to leave the mark
    // off, and the texture is then blended.
    if (std::all_of(f.rgba.begin(), f.rgba.end(), [](uint32_t p) { return (p & 0xFFu) == 0xFFu; }))
        SDL_SetTextureUserData(t, &kOpaqueMark);
    return t;
}

SDL_Texture* Renderer::Texture(const SpriteRef& s, const SpriteSheet** sheetOut, const SpriteFrame** frameOut) {
    if (s.name.empty()) return nullptr;
    const SpriteSheet* sheet = nullptr;
    const SpriteFrame* frame = SpriteStore::Get().Frame(s, &sheet);
    if (sheetOut) *sheetOut = sheet;
    if (frameOut) *frameOut = frame;
    if (!frame) return nullptr;
    std::string key(SplitSpriteName(s.name).sheet);
    key += '#';
    key += frame->name;
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    SDL_Texture* t = MakeTexture(*frame);
    if (t) keys_[t] = key;
    textures_.emplace(std::move(key), t);
    return t;
}

namespace {
// How long a stretched picture is kept without being drawn (frames).
constexpr uint64_t kStretchKeep = 600;
}  // namespace

size_t Renderer::StretchHash::operator()(const StretchKey& k) const {
    size_t h = std::hash<const void*>()(k.from);
    auto mix = [&](uint64_t v) { h = (h ^ static_cast<size_t>(v)) * 1099511628211ull; };
    for (int v : k.part) mix(static_cast<uint32_t>(v));
    mix(static_cast<uint32_t>(k.w));
    mix(static_cast<uint32_t>(k.h));
    mix(static_cast<uint32_t>(k.flip) | (k.baked ? 4u : 0u));
    mix(k.mods);
    return h;
}

SDL_Texture* Renderer::Sized(SDL_Texture* t, int flip, int w, int h) {
    flip &= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    if (!t || w <= 0 || h <= 0) return nullptr;
    auto named = keys_.find(t);
    if (named == keys_.end()) return nullptr;
    const SpriteFrame* frame = SpriteStore::Get().Frame(SpriteRef{named->second});
    if (!frame) return nullptr;
    return Stretched(t, *frame, {0, 0, frame->width, frame->height}, w, h, flip, nullptr);
}

SDL_Texture* Renderer::Baked(SDL_Texture* t, const SpriteFrame& f, const SDL_Rect* src, int w, int h) {
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    if (SDL_GetTextureBlendMode(t, &blend) != 0 || blend != SDL_BLENDMODE_BLEND) return nullptr;
    const SDL_Rect part = src ? *src : SDL_Rect{0, 0, f.width, f.height};
    if (w == part.w && h == part.h) return nullptr;  // not stretched
    Uint8 mr = 255, mg = 255, mb = 255, ma = 255;
    SDL_GetTextureColorMod(t, &mr, &mg, &mb);
    SDL_GetTextureAlphaMod(t, &ma);
    const uint32_t mods = (uint32_t{mr} << 24) | (uint32_t{mg} << 16) | (uint32_t{mb} << 8) | ma;
    return Stretched(t, f, {part.x, part.y, part.w, part.h}, w, h, SDL_FLIP_NONE, &mods);
}

SDL_Texture* Renderer::Stretched(SDL_Texture* t, const SpriteFrame& f, std::array<int, 4> part, int w, int h,
                                 int flip, const uint32_t* mods) {
    const auto [px, py, pw, ph] = part;
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0 || px < 0 || py < 0 || px + pw > f.width || py + ph > f.height ||
        f.rgba.size() < static_cast<size_t>(f.width) * static_cast<size_t>(f.height))
        return nullptr;
    const StretchKey key{t, part, w, h, flip, mods ? *mods : 0u, mods != nullptr};
    if (auto it = stretched_.find(key); it != stretched_.end()) {
        it->second.used = frameCount_;
        return it->second.tex;
    }
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (pixels > stretchBudget / 8) return nullptr;  // a picture this big is stretched as it is copied
    if (stretchedPixels_ + pixels > stretchBudget) {
        // Full: the pictures not drawn in this frame go (those drawn in it stay: the steps kept
        // from it name them).
        for (auto it = stretched_.begin(); it != stretched_.end();) {
            if (it->second.used == frameCount_) {
                ++it;
                continue;
            }
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            stretchedPixels_ -= it->second.pixels;
            it = stretched_.erase(it);
        }
        if (stretchedPixels_ + pixels > stretchBudget) return nullptr;
    }
    StretchedPicture& made = stretched_[key];  // a failure below is remembered as missing
    made.used = frameCount_;
    if (screenFormat_ == 0) {
        SDL_Window* window = SDL_RenderGetWindow(r_);
        screenFormat_ = window ? SDL_GetWindowPixelFormat(window) : static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888);
        if (screenFormat_ == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(screenFormat_) ||
            SDL_BYTESPERPIXEL(screenFormat_) != 4)
            screenFormat_ = SDL_PIXELFORMAT_RGB888;
    }
    // Stretched as SDL's software copy stretches (from the middle of each pixel), then flipped as
    // a flipped copy is; with the tint and opacity in it, as its blend would lay them, when asked.
    const uint32_t mr = mods ? (*mods >> 24) & 0xFF : 255, mg = mods ? (*mods >> 16) & 0xFF : 255,
                   mb = mods ? (*mods >> 8) & 0xFF : 255, ma = mods ? *mods & 0xFF : 255;
    std::vector<Uint32> from(static_cast<size_t>(pw) * static_cast<size_t>(ph));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const uint32_t p = f.At(px + x, py + y);
            const uint32_t r = ((p >> 24) & 0xFF) * mr / 255, g = ((p >> 16) & 0xFF) * mg / 255,
                           b = ((p >> 8) & 0xFF) * mb / 255, a = (p & 0xFF) * ma / 255;
            from[static_cast<size_t>(y) * static_cast<size_t>(pw) + static_cast<size_t>(x)] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    std::vector<Uint32> out(pixels);
    const uint64_t incx = (static_cast<uint64_t>(pw) << 16) / static_cast<uint64_t>(w);
    const uint64_t incy = (static_cast<uint64_t>(ph) << 16) / static_cast<uint64_t>(h);
    uint64_t posy = incy / 2;
    for (int y = 0; y < h; ++y, posy += incy) {
        const Uint32* row = from.data() + static_cast<size_t>(posy >> 16) * static_cast<size_t>(pw);
        const int toY = flip & SDL_FLIP_VERTICAL ? h - 1 - y : y;
        Uint32* to = out.data() + static_cast<size_t>(toY) * static_cast<size_t>(w);
        uint64_t posx = incx / 2;
        for (int x = 0; x < w; ++x, posx += incx) to[flip & SDL_FLIP_HORIZONTAL ? w - 1 - x : x] = row[posx >> 16];
    }
    // An opaque picture whose copy carries the tint is made in the screen's own format, copied
    // row by row; see-through ones blend through the renderer's quick path for ARGB.
    const bool opaque = !mods && SDL_GetTextureUserData(t) == &kOpaqueMark;
    const uint32_t format = opaque ? screenFormat_ : static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888);
    if (format != SDL_PIXELFORMAT_ARGB8888 &&
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4, format, out.data(), w * 4) != 0)
        return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) return nullptr;
    if (SDL_UpdateTexture(tex, nullptr, out.data(), w * 4) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    if (opaque) SDL_SetTextureUserData(tex, &kOpaqueMark);
    made.tex = tex;
    made.pixels = pixels;
    stretchedPixels_ += pixels;
    return tex;
}

void Renderer::DropStaleStretched() {
    for (auto it = stretched_.begin(); it != stretched_.end();) {
        if (frameCount_ - it->second.used <= kStretchKeep) {
            ++it;
            continue;
        }
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        stretchedPixels_ -= it->second.pixels;
        it = stretched_.erase(it);
    }
}

void Renderer::Prewarm(Engine& e) {
    // Every frame of every sheet the scene names, so animations never stall on a first use.
    std::vector<std::string> sheets;
    auto note = [&](const SpriteRef& s) {
        if (!s.name.empty()) sheets.emplace_back(SplitSpriteName(s.name).sheet);
    };
    e.ForEachObject([&](GameObject* o) {
        for (auto& c : o->components()) {
            Behaviour* b = c.get();
            if (auto* s = dynamic_cast<SpriteRenderer*>(b)) note(s->sprite);
            if (auto* i = dynamic_cast<Image*>(b)) note(i->sprite);
            if (auto* p = dynamic_cast<ParticleSystem*>(b)) note(p->sprite);
            if (auto* g = dynamic_cast<BackgroundLayer*>(b)) note(g->sprite);
            if (auto* t = dynamic_cast<Tilemap*>(b))
                for (auto& [k, v] : t->tiles) note(v);
            if (dynamic_cast<TouchControls*>(b))
                for (const char* n : {kStickBase, kStickKnob, kJumpUp}) note(SpriteRef{n});
        }
    });
    std::sort(sheets.begin(), sheets.end());
    sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
    // Listed by sheet (a bare sheet name stands for all its frames, read when reached), made by
    // WarmRest: all at once in a frame, or a slice at a time ahead of one.
    warmLeft_.assign(sheets.rbegin(), sheets.rend());
}

bool Renderer::Slice::Over() {
    if (made == 0 || SDL_GetPerformanceCounter() < deadline) return false;
    incomplete = true;
    return true;
}

bool Renderer::WarmRest() {
    while (!warmLeft_.empty()) {
        if (slice_ && slice_->Over()) return false;
        std::string name = std::move(warmLeft_.back());
        warmLeft_.pop_back();
        if (slice_) ++slice_->made;
        if (name.find('#') != std::string::npos) {
            Texture(SpriteRef{name});
            continue;
        }
        // A sheet: its frames go on the list in its place (reading it is a piece of work too).
        if (const SpriteSheet* sheet = SpriteStore::Get().Sheet(name))
            for (auto f = sheet->frames.rbegin(); f != sheet->frames.rend(); ++f) warmLeft_.push_back(name + "#" + f->name);
    }
    return true;
}

bool Renderer::Prepare(Engine& e, double seconds) {
    Slice slice;
    slice.deadline = SDL_GetPerformanceCounter() +
                     static_cast<uint64_t>(std::max(0.0, seconds) * static_cast<double>(SDL_GetPerformanceFrequency()));
    slice_ = &slice;
    struct Done {
        Renderer& R;
        ~Done() { R.slice_ = nullptr; }
    } done{*this};
    Render(e, true);
    // Pieces painted in this slice are painted now, not in the first frame's present.
    SDL_RenderFlush(r_);
    return !slice.incomplete;
}

// The shift Collect would give an object: the nearest body at or above it decides, even when that
// body is not interpolated and the answer is zero. Render uses it so the camera moves in step with
// what it is attached to.
Vec2 Renderer::DrawOffset(const GameObject& o, float alpha) {
    for (const GameObject* p = &o; p; p = p->parent()) {
        if (!p->GetComponent<Rigidbody2D>()) continue;
        const Rigidbody2D* rb = InterpolatedBody(*p);
        if (!rb) return {};
        Vec2 a = rb->stepStartPosition(), b = rb->stepEndPosition();
        return a + (b - a) * alpha - b;
    }
    return {};
}

// ---------------------------------------------------------------- static layers

// The backgrounds and tile layers at the bottom of the drawing order that nothing moves are
// painted once, over the camera's colour, into opaque pieces of kChunkWidth world units at their
// own pixel size; a frame then copies the two or three pieces in view. Painted again when any
// of those layers changes (a tile cleared, a layer removed, moved or recoloured).
struct Renderer::StaticLayers {
    static constexpr float kChunkWidth = 16;  // world units
    static constexpr int kMaxPixels = 4096;   // a piece's height in pixels at most
    // Not a hard limit: beyond it, PaintChunk drops the distant pieces and keeps the near ones.
    static constexpr size_t kMaxChunks = 48;
    // The hash of the layers the pieces were painted from; a different one makes them stale.
    uint64_t signature = 0;
    size_t count = 0;  // how many of the frame's first world items they are
    // The pieces' pixels per world unit and the world heights they span. They belong to the
    // signature and change only together with it, after the old pieces are dropped.
    float ppu = 16, bottom = 0, top = 0;
    int widthPx = 0, heightPx = 0;
    uint32_t format = SDL_PIXELFORMAT_UNKNOWN;
    // Keyed by floor(x / kChunkWidth), so piece -1 covers world x from -16 to 0. Null marks a
    // piece that could not be painted.
    std::map<int, SDL_Texture*> chunks;

    void Drop() {
        for (auto& [k, t] : chunks)
            if (t) SDL_DestroyTexture(t);
        chunks.clear();
    }
    ~StaticLayers() { Drop(); }
};

namespace {
// Pixels per world unit a layer's own pictures have.
float LayerPixels(const WorldItem& it) {
    // The finest of the layer's pictures sets the answer: one 32 pixels wide shown over 2 units
    // counts as 16 pixels a unit. The result is 0 when no picture is found, and the caller then
    // chooses a default.
    float best = 0;
    auto consider = [&](const SpriteRef& ref, float unitsPerPicture) {
        const SpriteSheet* sheet = nullptr;
        if (!SpriteStore::Get().Frame(ref, &sheet) || !sheet || unitsPerPicture <= 0) return;
        best = std::max(best, static_cast<float>(sheet->width) / unitsPerPicture);
    };
    if (it.kind == Kind::Background) {
        auto& bg = *static_cast<BackgroundLayer*>(it.c);
        const SpriteSheet* sheet = nullptr;
        if (SpriteStore::Get().Frame(bg.sprite, &sheet) && sheet)
            consider(bg.sprite, sheet->WorldWidth() * std::fabs(bg.transform().lossyScale().x));
    } else {
        auto& tm = *static_cast<Tilemap*>(it.c);
        for (auto& [k, ref] : tm.tiles) consider(ref, tm.cellSize * std::fabs(tm.transform().lossyScale().x));
    }
    return best;
}
}  // namespace

namespace {
// A run of source pixels and the screen pixels it covers, along one axis.
struct Span {
    // `src` and `count` are source pixels, `dst` and `size` screen pixels.
    int src, count, dst, size;
};

// Splits the source pixels 0..n-1, whose screen edges are edge(i) (rising with i), into at most
// three runs that lie within the screen 0..limit: the part cut by the low edge, the whole
// pixels, the part cut by the high edge. The software renderer copies a stretched picture that
// sticks out of the target by first stretching all of it into a scratch surface; copies that
// stay inside are stretched straight onto the target.
template <class Edge>
int Spans(Edge edge, int n, int limit, Span out[3]) {
    // With edges -2, 2, 6, 10, 14 and a limit of 9, pixel 3 starts off screen and is dropped.
    // Pixel 0 becomes a run of 2 screen pixels, pixel 1 a whole one of 4, and pixel 2 is cut to 3,
    // which adds up to 9.
    int lo = 0, hi = n - 1;
    while (lo < n && edge(lo + 1) <= 0) ++lo;
    while (hi >= lo && edge(hi) >= limit) --hi;
    if (lo > hi) return 0;
    int k = 0;
    // One source pixel can cover the whole screen at high zoom; it is cut on both sides, so it
    // needs a single run of its own.
    if (lo == hi && edge(lo) < 0 && edge(lo + 1) > limit) {
        out[k++] = {lo, 1, 0, limit};
        return k;
    }
    int a = lo, b = hi + 1;
    if (edge(lo) < 0) {
        out[k++] = {lo, 1, 0, edge(lo + 1)};
        a = lo + 1;
    }
    bool cutHigh = edge(hi + 1) > limit && hi >= a;
    if (cutHigh) b = hi;
    if (b > a) out[k++] = {a, b - a, edge(a), edge(b) - edge(a)};
    if (cutHigh) out[k++] = {hi, 1, edge(hi), limit - edge(hi)};
    return k;
}

// A camera turned by half a turn (degrees in 0..360).
bool HalfTurn(float turn) { return std::abs(turn - 180.f) < 0.01f; }

// The screen pixel a world position lands on, as the drawing of single pictures rounds it.
int Px(float v) { return static_cast<int>(std::round(v)); }
}  // namespace

void Renderer::Frame::StaticPass(StaticLayers& st, const std::vector<WorldItem>& items, size_t count) {
    int k0 = static_cast<int>(std::floor(view.Left() / StaticLayers::kChunkWidth));
    int k1 = static_cast<int>(std::floor(view.Right() / StaticLayers::kChunkWidth));
    if (record) {
        MixAll('s', st.signature, k0, k1, view.cx, view.cy, view.ppu);
        if (R.slice_) PaintAhead(st, items, count, k0, k1);
        return;
    }
    const float unit = 1.f / st.ppu;  // world units per piece pixel
    auto rowEdge = [&](int j) { return Px(view.Sy(st.top - static_cast<float>(j) * unit)); };
    Span rows[3];
    int nRows = Spans(rowEdge, st.heightPx, view.h, rows);
    for (int k = k0; k <= k1; ++k) {
        float x0 = static_cast<float>(k) * StaticLayers::kChunkWidth;
        SDL_Texture*& tex = st.chunks[k];
        if (!tex) tex = PaintChunk(st, items, count, x0);
        if (!tex) continue;
        auto colEdge = [&](int i) { return Px(view.Sx(x0 + static_cast<float>(i) * unit)); };
        Span cols[3];
        int nCols = Spans(colEdge, st.widthPx, view.w, cols);
        for (int y = 0; y < nRows; ++y)
            for (int x = 0; x < nCols; ++x) {
                const Span &c = cols[x], &rw = rows[y];
                if (c.size <= 0 || rw.size <= 0) continue;
                SDL_Rect src{c.src, rw.src, c.count, rw.count}, dst{c.dst, rw.dst, c.size, rw.size};
                if (mirror) {
                    // The piece was painted turned: its mirrored part, at the mirrored place.
                    src = {st.widthPx - src.x - src.w, st.heightPx - src.y - src.h, src.w, src.h};
                    dst = Turned(dst);
                }
                Do([r = r, tex, src, dst] { SDL_RenderCopy(r, tex, &src, &dst); });
            }
    }
}

void Renderer::Frame::PaintAhead(StaticLayers& st, const std::vector<WorldItem>& items, size_t count, int k0, int k1) {
    // Painted for real (the pieces' drawing is not summed), one piece at a time, each run at
    // once so that the time it takes is counted against the slice.
    record = false;
    for (int k = k0; k <= k1; ++k) {
        SDL_Texture*& tex = st.chunks[k];
        if (tex) continue;
        if (R.slice_->Over()) break;
        tex = PaintChunk(st, items, count, static_cast<float>(k) * StaticLayers::kChunkWidth);
        SDL_RenderFlush(r);
        ++R.slice_->made;
    }
    record = true;
}

SDL_Texture* Renderer::Frame::PaintChunk(StaticLayers& st, const std::vector<WorldItem>& items, size_t count, float x0) {
    Frame& f = *this;
    SDL_Renderer* r_ = r;
    // A piece is painted now, even while the frame's steps are being kept for later.
    Steps* const kept = f.capture;
    f.capture = nullptr;
    struct Restore {
        Frame& f;
        Steps* kept;
        ~Restore() { f.capture = kept; }
    } restore{f, kept};
    if (st.chunks.size() > StaticLayers::kMaxChunks) {
        // A long walk: forget the pieces farthest from this one.
        int here = static_cast<int>(std::floor(x0 / StaticLayers::kChunkWidth));
        for (auto it = st.chunks.begin(); it != st.chunks.end();) {
            if (std::abs(it->first - here) > 4 && it->second) {
                SDL_DestroyTexture(it->second);
                it = st.chunks.erase(it);
            } else {
                ++it;
            }
        }
    }
    SDL_Texture* tex = SDL_CreateTexture(r_, st.format, SDL_TEXTUREACCESS_TARGET, st.widthPx, st.heightPx);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    if (SDL_SetRenderTarget(r_, tex) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_Color bg = ToSdl(f.cam ? f.cam->background : Color{0.1f, 0.1f, 0.12f, 1});
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(r_);
    View screen = f.view;
    f.view = {st.widthPx, st.heightPx, x0 + StaticLayers::kChunkWidth / 2, (st.bottom + st.top) / 2, st.ppu};
    for (size_t i = 0; i < count; ++i) {
        const WorldItem& it = items[i];
        if (it.kind == Kind::Background)
            f.DrawBackground(*static_cast<BackgroundLayer*>(it.c), it.offset);
        else
            f.DrawTiles(*static_cast<Tilemap*>(it.c), it.offset);
    }
    f.view = screen;
    SDL_SetRenderTarget(r_, previous);
    return tex;
}

// Which of the frame's first items the static layers can stand for, and whether the pieces
// painted so far still show them.
size_t Renderer::PrepareStatic(Frame& f) {
    StaticLayers& st = *static_;
    size_t n = 0;
    while (n < f.world.size() && (f.world[n].kind == Kind::Background || f.world[n].kind == Kind::Tiles) &&
           f.world[n].offset.x == 0 && f.world[n].offset.y == 0)
        ++n;
    if (n == 0) {
        st.Drop();
        return 0;
    }
    Frame sig{*this, f.e, r_, {}, 0, 1, {}, {}};
    // Pieces are painted turned under a half-turned camera.
    float turn = f.cam ? std::fmod(f.cam->transform().rotation(), 360.f) : 0.f;
    if (turn < 0) turn += 360.f;
    sig.MixAll(n, reinterpret_cast<uintptr_t>(f.cam), HalfTurn(turn));
    sig.MixColour(f.cam ? f.cam->background : Color{});
    float bottom = 1e30f, top = -1e30f, ppu = 0;
    for (size_t i = 0; i < n; ++i) {
        const WorldItem& it = f.world[i];
        Transform& t = it.c->transform();
        Vec3 p = t.position(), sc = t.lossyScale();
        Handle h = it.c->handle();
        sig.MixAll(it.kind, h.index, h.gen, p.x, p.y, sc.x, sc.y);
        ppu = std::max(ppu, LayerPixels(it));
        if (it.kind == Kind::Background) {
            auto& bg = *static_cast<BackgroundLayer*>(it.c);
            sig.Mix(bg.sprite.name.data(), bg.sprite.name.size());
            sig.MixAll(bg.repeatWidth);
            const SpriteSheet* sheet = nullptr;
            if (!SpriteStore::Get().Frame(bg.sprite, &sheet) || !sheet) continue;
            float h = sheet->WorldHeight() * std::fabs(sc.y), py = sheet->pivotY / static_cast<float>(sheet->height);
            bottom = std::min(bottom, p.y - py * h);
            top = std::max(top, p.y + (1 - py) * h);
        } else {
            auto& tm = *static_cast<Tilemap*>(it.c);
            sig.MixAll(tm.version(), tm.cellSize, tm.Height(), tm.Width());
            sig.MixColour(tm.color);
            for (auto& [k, ref] : tm.tiles) {
                sig.Mix(k.data(), k.size());
                sig.Mix(ref.name.data(), ref.name.size());
            }
            sig.MixAll(tm.origin.x, tm.origin.y);
            // The grid's bottom row lies at the object's place plus its origin.
            const float low = p.y + tm.origin.y * sc.y;
            bottom = std::min(bottom, low);
            top = std::max(top, low + static_cast<float>(tm.Height()) * tm.cellSize * std::fabs(sc.y));
        }
    }
    ppu = std::clamp(ppu > 0 ? ppu : 16.f, 4.f, 64.f);
    if (!(top > bottom) || (top - bottom) * ppu > StaticLayers::kMaxPixels) {
        st.Drop();
        return 0;  // nothing to paint, or too tall a piece: drawn layer by layer
    }
    if (st.format == SDL_PIXELFORMAT_UNKNOWN) {
        // The target's own format lets the software renderer copy the pieces without conversion
        // (a plain surface is taken to have the format windows usually have).
        SDL_Window* w = SDL_RenderGetWindow(r_);
        st.format = w ? SDL_GetWindowPixelFormat(w) : static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888);
        if (st.format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(st.format)) st.format = SDL_PIXELFORMAT_RGB888;
        if (SDL_Texture* probe = SDL_CreateTexture(r_, st.format, SDL_TEXTUREACCESS_TARGET, 1, 1))
            SDL_DestroyTexture(probe);
        else
            st.format = SDL_PIXELFORMAT_RGBA8888;
    }
    if (sig.hash != st.signature || st.count != n) {
        st.Drop();
        st.signature = sig.hash;
        st.count = n;
        st.ppu = ppu;
        st.bottom = bottom;
        st.top = top;
        st.widthPx = static_cast<int>(std::ceil(StaticLayers::kChunkWidth * ppu));
        st.heightPx = std::max(1, static_cast<int>(std::ceil((top - bottom) * ppu)));
    }
    return n;
}

SDL_Texture* Renderer::TurnTarget(int w, int h) {
    // Kept between frames and made anew only when the size changes. The result is null if it
    // cannot be made, and RunAll then draws the world unturned.
    if (turnTarget_ && turnW_ == w && turnH_ == h) return turnTarget_;
    if (turnTarget_) SDL_DestroyTexture(turnTarget_);
    turnTarget_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (turnTarget_) SDL_SetTextureBlendMode(turnTarget_, SDL_BLENDMODE_NONE);
    turnW_ = w;
    turnH_ = h;
    return turnTarget_;
}

bool Renderer::OpaquePart(SDL_Texture* t, const SpriteFrame& f, int x, int y, int w, int h) {
    if (SDL_GetTextureUserData(t) == &kOpaqueMark) return true;
    auto& parts = opaqueParts_[t];
    const std::array<int, 4> key{x, y, w, h};
    for (const auto& [k, opaque] : parts)
        if (k == key) return opaque;
    bool opaque = x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= f.width && y + h <= f.height &&
                  f.rgba.size() >= static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
    for (int row = y; opaque && row < y + h; ++row)
        for (int col = x; opaque && col < x + w; ++col) opaque = (f.At(col, row) & 0xFFu) == 0xFFu;
    parts.emplace_back(key, opaque);
    return opaque;
}

SDL_Texture* Renderer::Strip(int w, uint32_t format, uint32_t rgb) {
    if (strip_ && (stripW_ < w || stripFormat_ != format)) {
        SDL_DestroyTexture(strip_);
        strip_ = nullptr;
    }
    if (!strip_) {
        // No alpha of its own: the software renderer then blends it by the copy's alpha alone,
        // its quickest blend.
        strip_ = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STATIC, w, kStripRows);
        if (!strip_) return nullptr;
        stripW_ = w;
        stripFormat_ = format;
        stripRgb_ = ~rgb;  // filled below
        SDL_SetTextureBlendMode(strip_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(strip_, SDL_ScaleModeNearest);
    }
    if (stripRgb_ != rgb) {
        SDL_PixelFormat* pf = SDL_AllocFormat(format);
        if (!pf) return nullptr;
        const Uint32 px = SDL_MapRGB(pf, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
        SDL_FreeFormat(pf);
        std::vector<Uint32> pixels(static_cast<size_t>(stripW_) * kStripRows, px);
        if (SDL_UpdateTexture(strip_, nullptr, pixels.data(), stripW_ * 4) != 0) return nullptr;
        stripRgb_ = rgb;
    }
    return strip_;
}

bool Renderer::Frame::StripFill(SDL_Rect rc, SDL_Color s) {
    if (SDL_RenderIsClipEnabled(r)) {
        SDL_Rect clip{}, in{};
        SDL_RenderGetClipRect(r, &clip);
        if (!SDL_IntersectRect(&rc, &clip, &in)) return true;  // nothing of it shows
        rc = in;
    }
    if (rc.w <= 0 || rc.h <= 0) return true;
    // The target's own format, so the copy needs no conversion (a window's, or a plain 32-bit one).
    Uint32 format = SDL_PIXELFORMAT_RGB888;
    if (SDL_Texture* target = SDL_GetRenderTarget(r))
        SDL_QueryTexture(target, &format, nullptr, nullptr, nullptr);
    else if (SDL_Window* w = SDL_RenderGetWindow(r))
        format = SDL_GetWindowPixelFormat(w);
    if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_INDEXED(format)) format = SDL_PIXELFORMAT_RGB888;
    if (SDL_ISPIXELFORMAT_ALPHA(format)) format = SDL_PIXELFORMAT_RGB888;
    const uint32_t rgb = (static_cast<uint32_t>(s.r) << 16) | (static_cast<uint32_t>(s.g) << 8) | s.b;
    SDL_Texture* strip = R.Strip(std::max(rc.w, view.w), format, rgb);
    if (!strip) return false;
    // Left as a blended fill leaves it: shapes drawn next blend by it.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(strip, 255, 255, 255);
    SDL_SetTextureAlphaMod(strip, s.a);
    for (int y = rc.y; y < rc.y + rc.h; y += kStripRows) {
        const SDL_Rect to{rc.x, y, rc.w, std::min(kStripRows, rc.y + rc.h - y)};
        const SDL_Rect from{0, 0, to.w, to.h};
        SDL_RenderCopy(r, strip, &from, &to);
    }
    return true;
}

bool Renderer::ComposeTarget(int w, int h) {
    Composite& c = *comp_;
    if (c.tex && c.w == w && c.h == h) return true;
    if (!c.tex && c.failedW == w && c.failedH == h) return false;  // no render targets here
    if (c.tex) SDL_DestroyTexture(c.tex);
    // The screen's own format, so putting the picture up is a plain copy.
    SDL_Window* window = SDL_RenderGetWindow(r_);
    Uint32 format = window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
    if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) format = SDL_PIXELFORMAT_RGB888;
    c.tex = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!c.tex) c.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    c.w = c.tex ? w : 0;
    c.h = c.tex ? h : 0;
    c.cover = 0;  // holds nothing yet
    c.failedW = c.tex ? 0 : w;
    c.failedH = c.tex ? 0 : h;
    if (c.tex) SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_NONE);
    if (c.tex) Touch(r_, c.tex);
    return c.tex != nullptr;
}

void Renderer::PrepareCover() {
    WarmDrawing();
    int w = 0, h = 0;
    if (!cover || SDL_GetRendererOutputSize(r_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    cover->Prepare(w, h);
    if (composeUnderCover) ComposeTarget(w, h);
}

bool Renderer::Draw(Engine& e) { return Render(e, true); }
bool Renderer::CaptureWorld(Engine& e, Steps& steps) {
    steps.clear();
    const bool wasWorldOnly = worldOnly;
    worldOnly = true;
    const bool kept = Render(e, true, &steps);
    worldOnly = wasWorldOnly;
    if (!kept) steps.clear();
    return kept;
}
bool Renderer::DrawIfChanged(Engine& e) { return Render(e, false); }

void Renderer::Frame::RunAll(size_t staticCount, StaticLayers& st) {
    // A cover (the held still) stands in for the world, which is then not drawn at all.
    const uint64_t coverStamp = !R.worldOnly && R.cover ? R.cover->Stamp() : 0;
    if (coverStamp == 0) {
        RunWorld(staticCount, st);
        if (!R.worldOnly) RunUi();
        return;
    }
    const float dim = Clamp01(R.cover->Dim());
    if (record) {
        MixAll('S', coverStamp, dim);
        if (R.composeUnderCover) {
            R.comp_->now.clear();
            pieces = &R.comp_->now;
        }
        RunUi();
        pieces = nullptr;
        return;
    }
    if (R.composeUnderCover && Covered(coverStamp, dim)) return;
    R.cover->Draw();
    ++R.coverDraws_;
    DimFill({0, 0, 0, 1}, dim);
    RunUi();
}

void Renderer::Frame::RunUi() {
    pieceAt = 0;
    for (TouchControls* kit : e.FindObjectsOfType<TouchControls>())
        if (kit->enabled()) DrawKit(*kit);

    SDL_FRect screen{0, 0, static_cast<float>(view.w), static_cast<float>(view.h)};
    for (Canvas* cv : canvases) DrawUi(cv->gameObject(), screen);
}

void Renderer::Frame::DimFill(Color c, float a) {
    if (a <= 0) return;
    SDL_Color s = ToSdl({c.r, c.g, c.b, a});
    if (s.a < 255 && StripFill({0, 0, view.w, view.h}, s)) return;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, s.r, s.g, s.b, s.a);
    SDL_RenderFillRect(r, nullptr);
}

// The frame over a cover, through the composed picture: the pieces that look as they did the
// frame before (all of them on the cover's first frame) are held in it, unless an element drawn
// earlier that did change reaches under them; the picture is drawn again only where what it holds
// changed. Then the screen gets the picture and the other pieces over it, in their order. False
// when no picture can be made here (the caller draws the frame plainly).
bool Renderer::Frame::Covered(uint64_t stamp, float dim) {
    Composite& c = *R.comp_;
    const std::vector<Piece>& now = c.now;
    const size_t n = now.size();
    const bool history = c.lastCover == stamp && c.last.size() == n;
    std::vector<char> keep(n, 0);
    std::vector<SDL_FRect> changed;
    for (size_t i = 0; i < n; ++i) {
        bool same = !history || now[i].hash == c.last[i].hash;
        for (const SDL_FRect& b : changed)
            if (same && Overlap(b, now[i].box)) same = false;
        keep[i] = same;
        if (!same) changed.push_back(now[i].box);
    }

    if (!R.ComposeTarget(view.w, view.h)) return false;
    const bool whole = R.coverStale_ || c.cover != stamp || c.held.size() != n;
    SDL_FRect dirty{};
    if (!whole)
        for (size_t i = 0; i < n; ++i)
            if (keep[i] != c.in[i] || (keep[i] && now[i].hash != c.held[i].hash)) {
                if (c.in[i]) Grow(dirty, c.held[i].box);
                if (keep[i]) Grow(dirty, now[i].box);
            }

    if (whole || !Empty(dirty)) {
        SDL_Texture* screen = SDL_GetRenderTarget(r);
        if (SDL_SetRenderTarget(r, c.tex) != 0) {
            c.cover = 0;
            return false;
        }
        // The cover's dim and the plain fills of the whole screen over it are laid as one fill: a
        // blend of every pixel of the screen costs the software renderer more than the rest of the
        // frame together. Pieces drawn before such a fill (the touch controls under a panel's
        // shade) are drawn exactly, fill by fill, in their own boxes only.
        const size_t none = n;
        size_t lastFill = none;
        for (size_t i = 0; i < n; ++i) {
            if (now[i].draws == 0) continue;
            if (!keep[i]) break;
            if (now[i].fillsScreen) lastFill = i;
        }
        Color premultiplied{0, 0, 0, 0};
        float alpha = dim;
        std::vector<char> exact(n, 0), rest = keep;
        if (lastFill != none)
            for (size_t i = 0; i <= lastFill; ++i) {
                exact[i] = keep[i];
                rest[i] = 0;
                if (!now[i].fillsScreen || now[i].draws == 0) continue;
                const Color f = now[i].fill;
                const float a = Clamp01(f.a);
                premultiplied = {premultiplied.r * (1 - a) + f.r * a, premultiplied.g * (1 - a) + f.g * a,
                                 premultiplied.b * (1 - a) + f.b * a, 0};
                alpha = 1 - (1 - alpha) * (1 - a);
            }
        const SDL_Rect area = whole ? SDL_Rect{0, 0, view.w, view.h} : PixelsOf(dirty);
        SDL_RenderSetClipRect(r, &area);
        R.cover->Draw();
        ++R.coverDraws_;
        if (alpha > 0)
            DimFill({premultiplied.r / alpha, premultiplied.g / alpha, premultiplied.b / alpha, 1}, alpha);
        if (lastFill != none)
            for (size_t u = 0; u < lastFill; ++u) {
                if (!exact[u] || now[u].fillsScreen || Empty(now[u].box)) continue;
                SDL_Rect box = PixelsOf(now[u].box), part{};
                if (!SDL_IntersectRect(&box, &area, &part)) continue;
                SDL_RenderSetClipRect(r, &part);
                const SDL_FRect partBox{static_cast<float>(part.x), static_cast<float>(part.y),
                                        static_cast<float>(part.w), static_cast<float>(part.h)};
                R.cover->Draw();
                ++R.coverDraws_;
                DimFill({0, 0, 0, 1}, dim);
                drawOnly = &exact;
                within = &partBox;
                RunUi();
            }
        SDL_RenderSetClipRect(r, &area);
        drawOnly = &rest;
        within = whole ? nullptr : &dirty;
        RunUi();
        drawOnly = nullptr;
        within = nullptr;
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderTarget(r, screen);
        c.cover = stamp;
        c.held = now;
        c.in = keep;
    }
    R.coverStale_ = false;

    SDL_SetTextureColorMod(c.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.tex, 255);
    SDL_RenderCopy(r, c.tex, nullptr, nullptr);
    std::vector<char> rest(n, 0);
    for (size_t i = 0; i < n; ++i) rest[i] = !keep[i];
    drawOnly = &rest;
    RunUi();
    drawOnly = nullptr;
    return true;
}

void Renderer::Frame::RunWorld(size_t staticCount, StaticLayers& st) {
    if (!record) ++R.worldDraws_;
    inWorld = true;
    SDL_Color bg = ToSdl(cam ? cam->background : Color{0.1f, 0.1f, 0.12f, 1});

    const View fullView = view;
    // The world in its own part of the screen; the bands and margins are filled afterwards.
    if (worldRect) {
        view.w = worldRect->w;
        view.h = worldRect->h;
        if (record)
            MixAll('V', worldRect->x, worldRect->y, worldRect->w, worldRect->h);
        else
            Do([r = r, in = *worldRect] { SDL_RenderSetViewport(r, &in); });
    }

    // A turned camera. A half turn shows the world upside down and mirrored: each picture is
    // drawn straight to its mirrored place, flipped both ways. Any other turn draws the world
    // unturned into a square picture as wide as the screen's diagonal (so the corners are
    // filled), which is then laid on the screen turned the other way; where the renderer cannot
    // draw into a picture the world is drawn unturned.
    const View screenView = view;
    SDL_Texture* screenTarget = nullptr;
    bool turned = false;
    float turn = cam ? std::fmod(cam->transform().rotation(), 360.f) : 0.f;
    if (turn < 0) turn += 360.f;
    if (HalfTurn(turn)) {
        mirror = true;
        if (record) MixAll('T', turn);
    } else if (turn > 0.01f && turn < 359.99f) {
        const int side = static_cast<int>(std::ceil(std::hypot(static_cast<float>(view.w), static_cast<float>(view.h))));
        const int tw = side, th = side;
        if (record) {
            MixAll('T', turn, tw, th);
            turned = true;
        } else if (SDL_Texture* picture = R.TurnTarget(tw, th)) {
            screenTarget = SDL_GetRenderTarget(r);
            turned = SDL_SetRenderTarget(r, picture) == 0;
        }
        if (turned) {
            view.w = tw;
            view.h = th;
        }
    }

    if (record) {
        MixAll('C', bg.r, bg.g, bg.b, view.w, view.h);
    } else {
        Do([r = r, bg] {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
            SDL_RenderClear(r);
        });
    }
    if (staticCount > 0) StaticPass(st, world, staticCount);
    for (size_t i = staticCount; i < world.size(); ++i) {
        const WorldItem& it = world[i];
        switch (it.kind) {
            case Kind::Sprite: DrawSprite(*static_cast<SpriteRenderer*>(it.c), it.offset, it.rotOffset); break;
            case Kind::Tiles: DrawTiles(*static_cast<Tilemap*>(it.c), it.offset); break;
            case Kind::Particles: DrawParticles(*static_cast<ParticleSystem*>(it.c)); break;
            case Kind::Background: DrawBackground(*static_cast<BackgroundLayer*>(it.c), it.offset); break;
        }
    }

    if (turned) {
        view = screenView;
        if (!record) {
            SDL_SetRenderTarget(r, screenTarget);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
            SDL_RenderClear(r);
            const SDL_FRect d{(static_cast<float>(view.w) - static_cast<float>(R.turnW_)) * 0.5f,
                              (static_cast<float>(view.h) - static_cast<float>(R.turnH_)) * 0.5f,
                              static_cast<float>(R.turnW_), static_cast<float>(R.turnH_)};
            SDL_RenderCopyExF(r, R.turnTarget_, nullptr, &d, turn, nullptr, SDL_FLIP_NONE);
        }
    }

    if (worldRect) {
        view = fullView;
        if (!record) {
            const SDL_Rect in = *worldRect;
            const int w = view.w, h = view.h;
            Do([r = r, in, w, h] {
                SDL_RenderSetViewport(r, nullptr);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, kMargin.r, kMargin.g, kMargin.b, 255);
                const SDL_Rect around[4] = {{0, 0, w, in.y},
                                            {0, in.y + in.h, w, h - in.y - in.h},
                                            {0, in.y, in.x, in.h},
                                            {in.x + in.w, in.y, w - in.x - in.w, in.h}};
                SDL_RenderFillRects(r, around, 4);
            });
        }
    }

    mirror = false;
    inWorld = false;
    // The sum of a frame tells a world-only picture from the plain frame.
    if (record) MixAll('W', R.worldOnly);
}

bool Renderer::Render(Engine& e, bool force, Steps* capture) {
    // A picture kept as steps is drawn while every texture it names is still there.
    if (!capture && cover) cover->Develop();
    if (prewarmedEngine_ != &e || prewarmedScene_ != e.SceneName()) {
        prewarmedEngine_ = &e;
        prewarmedScene_ = e.SceneName();
        Prewarm(e);
        static_->Drop();
        static_->signature = 0;
    }
    if (!WarmRest()) return false;  // a slice of Prepare that ran out of time
    ++frameCount_;
    Frame f{*this, e, r_, {}, PhysicsAlpha(e), 1, {}, {}};
    SDL_GetRendererOutputSize(r_, &f.view.w, &f.view.h);
    if (f.view.w <= 0 || f.view.h <= 0) return false;
    // With a cover to show, its textures are made on an ordinary frame, not on the one that
    // takes its picture (a screen-sized texture costs milliseconds to make).
    if (cover && !worldOnly && cover->Stamp() == 0) {
        cover->Prepare(f.view.w, f.view.h);
        if (composeUnderCover) ComposeTarget(f.view.w, f.view.h);
    }
    f.uiScale = Canvas::Scale(f.view.w, f.view.h);

    // The main camera: the one named so, else the first; without one, 5 units above and below
    // the origin.
    if (GameObject* o = e.FindByName("Main Camera")) f.cam = o->GetComponent<Camera>();
    if (!f.cam) f.cam = e.FindObjectOfType<Camera>();
    f.view.ppu = static_cast<float>(f.view.h) / 10.f;
    if (f.cam) {
        // The camera's view keeps the world's framed rows clear of the controls and counters,
        // and on a very wide screen draws the world only between the side margins.
        const CameraView cv = f.cam->ViewFor(f.view.w, f.view.h);
        Vec2 p = cv.centre + DrawOffset(*f.cam->gameObject(), f.alpha);
        f.view.cx = p.x;
        f.view.cy = p.y;
        f.view.ppu = cv.ppu;
        if (!cv.FullScreen())
            f.worldRect = SDL_Rect{static_cast<int>(cv.x0), f.view.h - static_cast<int>(cv.bandTop),
                               static_cast<int>(cv.x1 - cv.x0), static_cast<int>(cv.bandTop - cv.bandBottom)};
    }

    for (GameObject* root : std::vector<GameObject*>(e.roots())) f.Collect(root, {}, false);
    std::stable_sort(f.world.begin(), f.world.end(), [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
    std::stable_sort(f.canvases.begin(), f.canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    size_t staticCount = PrepareStatic(f);

    if (capture) {
        // A turned camera other than the half turn draws through a picture of its own, which the
        // next frame draws over: that world is drawn, not kept.
        float turn = f.cam ? std::fmod(f.cam->transform().rotation(), 360.f) : 0.f;
        if (turn < 0) turn += 360.f;
        if (!HalfTurn(turn) && turn > 0.01f && turn < 359.99f) return false;
        f.capture = capture;
        f.RunAll(staticCount, *static_);
        return true;
    }

    // What this frame would draw, summed up without drawing.
    f.record = true;
    f.RunAll(staticCount, *static_);
    f.record = false;
    if (slice_) {
        // Prepare: the texts and pieces are made; nothing is drawn or kept to compare with.
        comp_->now.clear();
        return true;
    }
    bool same = hasLastFrame_ && f.hash == lastFrame_;
    lastFrame_ = f.hash;
    hasLastFrame_ = true;
    // The pieces over a cover are compared with the next frame's.
    const uint64_t coverStamp = !worldOnly && cover && composeUnderCover ? cover->Stamp() : 0;
    auto keepPieces = [&] {
        comp_->last.swap(comp_->now);
        comp_->now.clear();
        comp_->lastCover = coverStamp;
        if (coverStamp == 0) comp_->last.clear();
    };
    // Spare time for what a later frame would make (never on a frame over the held still).
    if (!worldOnly && !(cover && cover->Stamp() != 0)) WarmTemplates(e, f.view.w, f.view.h);
    if (same && !force) {
        keepPieces();
        return false;
    }

    // The counters drawn over the world are noted (WarmTemplates renders their next values).
    text_->noteNumbers = !worldOnly && !(cover && cover->Stamp() != 0);
    f.RunAll(staticCount, *static_);
    text_->noteNumbers = false;
    keepPieces();
    text_->EndFrame();
    DropStaleStretched();
    return true;
}

}  // namespace engine
