// Renderer: draws an engine's scene with SDL. First the world through the main camera (background
// layers, tiles, sprites and particles together, by sorting order and then scene order), then the
// on-screen touch controls, then the UI canvases in their order. It draws into the SDL_Renderer's
// current target, a window or a plain surface, so tests and screenshots need no window loop.
// A main camera turned about z shows the world turned the other way (a half turn: upside down).
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include <cstdint>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {

class Engine;
class GameObject;
class TextRenderer;
struct SpriteSheet;
struct SpriteFrame;
struct SpriteRef;

class Renderer {
public:
    explicit Renderer(SDL_Renderer* r);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // One frame of the scene, filling the whole target. Bodies are drawn between their last two
    // physics steps (see DrawOffset). Returns false only when the target is empty.
    bool Draw(Engine& e);
    // Makes now, in slices, what the next frame of the scene would make as it is drawn: the
    // pictures of every sheet the scene names, the texts it shows and the pieces of its static
    // layers in view, each painted at once (SDL_RenderFlush), until about `seconds` have been
    // spent. Nothing is drawn on the target and the frame to compare with stays the one drawn
    // last. True when nothing is left to make (a frame drawn now makes none of these).
    bool Prepare(Engine& e, double seconds);
    // The same, but only when the frame differs from the last one drawn (or Invalidate was
    // called): returns false, having drawn nothing, when it would look the same.
    bool DrawIfChanged(Engine& e);
    // The target lost what was drawn (a window shown again or resized): the next frame draws.
    void Invalidate() {
        hasLastFrame_ = false;
        coverStale_ = true;
    }

    // A picture that stands in for the world (the held still behind a panel). While its Stamp()
    // is not 0 the world is neither drawn nor looked at: Draw() fills the whole target with the
    // picture instead, darkened by Dim() (0 clear .. 1 black), before the touch controls and the
    // UI. A new picture has a new stamp.
    // Over a cover, the cover and the touch controls and UI elements that look as they did the
    // frame before are composed into one picture, kept while they stay so: a frame puts that up
    // with one copy and draws only what changed over it (a countdown, a pressed button).
    struct WorldCover {
        virtual ~WorldCover() = default;
        virtual uint64_t Stamp() const = 0;
        virtual float Dim() const { return 0; }
        virtual void Draw() = 0;
        // Called as frames without a picture are drawn at a target of w x h pixels: makes what a
        // picture of that size needs ahead of it, so the frame that takes one does not wait on it.
        virtual void Prepare(int w, int h) {
            (void)w;
            (void)h;
        }
        // Called first in every Draw, before anything this renderer owns may go: a picture taken
        // as steps (CaptureWorld) is drawn now.
        virtual void Develop() {}
    };
    WorldCover* cover = nullptr;
    // Makes what the cover needs at the target's size now, as an ordinary frame would: for a host
    // to call at start-up, so the first frame does not make two screen-sized textures (several
    // milliseconds each). The first call also draws each kind of drawing this renderer does
    // once, unseen: a driver that builds its programs at their first use (OpenGL's) builds them
    // then, not in the first frames that show.
    void PrepareCover();
    // Draws into a picture made to be drawn into once (a plain clear, then back to the target
    // before): a driver that sets up its memory or its drawing into it at the first use (OpenGL's)
    // does so now, not in the frame that first draws into it.
    static void Touch(SDL_Renderer* r, SDL_Texture* target);
    // Off: every frame over a cover draws the cover and all of the UI again (to compare with).
    bool composeUnderCover = true;
    // How many times the cover was drawn, into any target, and how many UI elements (and touch
    // control kits) were drawn: tests count redraws with them.
    long coverDraws() const { return coverDraws_; }
    long uiDraws() const { return uiDraws_; }
    // With worldOnly, Draw draws the world (never a cover) and stops there.
    bool worldOnly = false;
    // The world as it is now, as a list of drawing steps to run later into any target of the
    // current target's size: taking it costs a fraction of drawing it, and running it draws
    // exactly what Draw with worldOnly would have drawn at this moment, whatever the world does
    // in between. The steps refer to textures this renderer owns: run them before its next Draw
    // (which may let some of those go), or drop them. False (and nothing in `steps`) where the
    // world cannot be kept so (a camera turned by other than a half turn): draw it instead.
    using Steps = std::vector<std::function<void()>>;
    bool CaptureWorld(Engine& e, Steps& steps);
    // How many times the world was drawn, into any target (tests count redraws with it).
    long worldDraws() const { return worldDraws_; }
    // With the software renderer, a UI picture drawn stretched and see-through (a panel's
    // corners, the touch controls at the player's opacity) is drawn from a copy made at its size
    // with its tint and opacity in it: SDL blends an unstretched, untinted copy many times
    // faster. Off: always stretched by SDL, the world's pictures too (see UsesSized; to compare
    // with).
    bool bakeStretched = true;
    // Nine-slice images: screen pixels per sprite pixel at the reference screen height.
    static constexpr float kNineSlicePixel = 2;

    // How far from its simulated position an object is drawn this frame: the blend of its body's
    // last two physics steps by the physics alpha, less where that step left it. An object that
    // game code has moved since the step, a static body, or an object without a body, gets the
    // offset of its nearest parent with one (children ride along with their body).
    static Vec2 DrawOffset(const GameObject& o, float alpha);

    // Textures made so far (one per sprite frame), for tests and the stats line.
    size_t textureCount() const { return textures_.size(); }
    TextRenderer& text() { return *text_; }
    SDL_Renderer* sdl() const { return r_; }

    // The texture of a sprite ("sprites/coin#spin2"), made on first use; nullptr when the sheet
    // or frame does not exist.
    SDL_Texture* Texture(const SpriteRef& s, const SpriteSheet** sheet = nullptr, const SpriteFrame** frame = nullptr);
    // A sprite texture's picture stretched to w x h screen pixels, then flipped, taking its
    // tint and opacity from the copy (see Stretched). nullptr for a texture that is not a
    // sprite's or when none can be made. See UsesSized.
    SDL_Texture* Sized(SDL_Texture* t, int flip, int w, int h);
    // The software renderer stretches and flips a picture pixel by pixel at every copy, blending
    // see-through ones through its slowest path: there the world's upright pictures are copied
    // from their stretched pictures, pixel for pixel. Other renderers stretch and flip for free.
    bool UsesSized() const { return software_; }
    // Whether SDL draws as it is asked to, once its queue is run (the software renderer), rather
    // than a driver keeping the drawing for the present (OpenGL).
    bool DrawsAtOnce() const { return software_; }
    // The pictures stretched ahead so far, of the world and of the UI, for tests; and the pixels
    // they may hold in all (16 MB), which tests may lower.
    size_t stretchedCount() const { return stretched_.size(); }
    static constexpr size_t kStretchPixels = size_t{4} << 20;
    size_t stretchBudget = kStretchPixels;

private:
    struct Frame;
    struct StaticLayers;
    struct Piece;
    struct Composite;
    void Prewarm(Engine& e);
    // Makes the textures Prewarm listed that are not made yet; false when a slice's time ran out.
    bool WarmRest();
    // A slice of Prepare: its end, and whether something was left for the next.
    // Each slice makes at least one thing, so a short one still gets somewhere.
    struct Slice {
        uint64_t deadline = 0;
        bool incomplete = false;
        int made = 0;
        bool Over();
    };
    Slice* slice_ = nullptr;
    std::vector<std::string> warmLeft_;  // "sheet#frame" still to make, last first
    SDL_Texture* MakeTexture(const SpriteFrame& f);
    bool Render(Engine& e, bool force, Steps* capture = nullptr);
    size_t PrepareStatic(Frame& f);
    // The composed picture's texture at w x h, made when missing or of another size.
    bool ComposeTarget(int w, int h);

    SDL_Renderer* r_;
    std::unique_ptr<TextRenderer> text_;
    std::unordered_map<std::string, SDL_Texture*> textures_;  // "sheet#frame"; nullptr: missing
    std::unordered_map<SDL_Texture*, std::string> keys_;  // each sprite texture's "sheet#frame"
    // The pictures stretched ahead, the world's and the UI's, in one cache: a picture (a part of
    // a sprite's, or all of it) at w x h, flipped, with a tint and opacity in it (the UI's) or
    // taking them from each copy (the world's). Made on first use; one not drawn for 600 frames
    // goes, and when a new one would pass stretchBudget the ones not drawn in this frame go
    // first (those drawn in it stay, for the steps CaptureWorld kept name them); one over an
    // eighth of the budget is never made.
    struct StretchKey {
        SDL_Texture* from;
        std::array<int, 4> part;  // x, y, w, h of the picture's pixels
        int w, h, flip;
        uint32_t mods;  // the tint and opacity in it (RGBA), when baked
        bool baked;
        bool operator==(const StretchKey&) const = default;
    };
    struct StretchHash {
        size_t operator()(const StretchKey& k) const;
    };
    struct StretchedPicture {
        SDL_Texture* tex = nullptr;  // nullptr: could not be made
        uint64_t used = 0;           // the frame it was last drawn in
        size_t pixels = 0;
    };
    SDL_Texture* Stretched(SDL_Texture* t, const SpriteFrame& f, std::array<int, 4> part, int w, int h, int flip,
                           const uint32_t* mods);
    void DropStaleStretched();
    std::unordered_map<StretchKey, StretchedPicture, StretchHash> stretched_;
    size_t stretchedPixels_ = 0;
    uint64_t frameCount_ = 0;
    bool software_ = false;
    uint32_t screenFormat_ = 0;  // the target's pixel format, for opaque stretched pictures
    std::string prewarmedScene_;
    const void* prewarmedEngine_ = nullptr;
    std::unique_ptr<StaticLayers> static_;
    uint64_t lastFrame_ = 0;
    bool hasLastFrame_ = false;
    long worldDraws_ = 0;
    long coverDraws_ = 0, uiDraws_ = 0;
    std::unique_ptr<Composite> comp_;
    bool coverStale_ = true;  // the composed picture must be drawn whole again
    // The world's picture under a turned camera, made on first use and kept while its size holds.
    SDL_Texture* TurnTarget(int w, int h);
    SDL_Texture* turnTarget_ = nullptr;
    int turnW_ = 0, turnH_ = 0;
    // A few rows of one colour, copied with an alpha over a large area in place of a blended
    // fill: the software renderer blends a copy several times faster than a fill.
    SDL_Texture* Strip(int w, uint32_t format, uint32_t rgb);
    // The copy of part `src` (all when null) of the picture `t` at w x h with t's tint and
    // opacity in it (see Stretched); nullptr where it is not worth it or cannot be made.
    SDL_Texture* Baked(SDL_Texture* t, const SpriteFrame& f, const SDL_Rect* src, int w, int h);
    // Which parts of a picture have no see-through pixel, by texture and part (x, y, w, h).
    bool OpaquePart(SDL_Texture* t, const SpriteFrame& f, int x, int y, int w, int h);
    std::unordered_map<SDL_Texture*, std::vector<std::pair<std::array<int, 4>, bool>>> opaqueParts_;
    SDL_Texture* strip_ = nullptr;
    int stripW_ = 0;
    uint32_t stripFormat_ = 0, stripRgb_ = 0;

    // Ahead of the copies of the templates the scene preloaded (a panel that shows at a death):
    // the frames of their pictures, and their texts as a copy at the top of the scene would draw
    // them on a target of w x h, a few a frame from the scene's third frame on, never on a frame
    // over a cover. Each text is kept until the scene changes.
    void WarmTemplates(Engine& e, int w, int h);
    void ListWarm(Engine& e, int w, int h);
    struct WarmText {
        std::string text;
        float px = 0, w = 0;
        int align = 0;
        bool outline = false;
    };
    std::vector<WarmText> warmTexts_;
    std::vector<std::string> warmSheets_;
    size_t warmTextAt_ = 0, warmSheetAt_ = 0;
    int warmW_ = 0, warmH_ = 0;
    std::string warmScene_;
    const void* warmEngine_ = nullptr;
    long warmFrames_ = 0;  // frames since the list was made
    // Draws every kind of drawing once, off screen, into each kind of target (see PrepareCover).
    void WarmDrawing();
    bool drawingWarmed_ = false;
};

}  // namespace engine
