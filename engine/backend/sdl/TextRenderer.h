// TextRenderer: UI text with SDL2_ttf. Fonts come from the system's Debian packages, looked up
// when first needed (DejaVu for Latin text, WenQuanYi Micro Hei for CJK); rendered lines are kept
// as textures while they are in use, so a static label costs one texture for its whole life.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class TextRenderer {
public:
    enum class Align { Left, Center, Right };

    explicit TextRenderer(SDL_Renderer* r);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Draws `text` at `pixelSize` inside the rectangle (SDL pixels, top-left origin), aligned
    // sideways as asked and centred vertically; lines wider than the rectangle wrap.
    void Draw(std::string_view text, float pixelSize, Color color, Align align, bool outline,
              float x, float y, float w, float h);
    // Where Draw with the same arguments puts pixels (nothing outside it), outline included;
    // empty when it would draw nothing. Makes the text's texture if it is not kept yet.
    void Box(std::string_view text, float pixelSize, Color color, Align align, bool outline, float x, float y,
             float w, float h, float box[4]);
    // Drops the textures of texts not drawn for a while; call once per drawn frame.
    void EndFrame();
    // Renders ahead what Draw would for a text in a rectangle w pixels wide, and keeps it, drawn
    // or not, until ReleaseWarmed: a text that shows later (a panel's) costs its frame nothing.
    // True when it was rendered now (false: it was there already, or draws nothing).
    bool Warm(std::string_view text, float pixelSize, Align align, bool outline, float w);
    // The texts kept by Warm go as unused ones do.
    void ReleaseWarmed();
    // While on, each whole number Draw draws (a counter) is noted, and WarmNextNumber renders
    // the number after one of them ahead (Warm), so a counter counting up costs its frame nothing.
    bool noteNumbers = false;
    bool WarmNextNumber();

    // True when the text needs the CJK face (any character beyond what DejaVu covers well).
    static bool NeedsCjk(std::string_view utf8);
    static Align AlignFromName(std::string_view name);
    size_t cachedCount() const { return cache_.size(); }
    // How many texts were rendered (made into textures) so far, for tests.
    long renderedCount() const { return rendered_; }

private:
    struct Entry {
        SDL_Texture* fill = nullptr;
        SDL_Texture* outline = nullptr;
        int w = 0, h = 0, outlinePx = 0;
        long lastUsed = 0;
        bool warmed = false;  // kept by Warm
    };
    TTF_Font* Face(bool cjk);
    Entry* Render(std::string_view text, int px, bool cjk, bool outline, int wrapWidth, Align align);
    // The entry for a text and where its fill goes (rounded); nullptr when nothing is drawn.
    Entry* Layout(std::string_view text, float pixelSize, Color color, Align align, bool outline, float x, float y,
                  float w, float h, float& left, float& top);

    SDL_Renderer* r_;
    bool ttfReady_ = false;
    TTF_Font* latin_ = nullptr;
    TTF_Font* cjk_ = nullptr;
    bool latinTried_ = false, cjkTried_ = false;
    // The size and outline each face is set to: setting either drops the face's rendered glyphs,
    // so they are set only when they change.
    struct FaceState {
        int px = -1, outline = -1;
    };
    FaceState latinState_, cjkState_;
    void SetSize(TTF_Font* font, int px);
    void SetOutline(TTF_Font* font, int px);
    FaceState& StateOf(TTF_Font* font) { return font == cjk_ ? cjkState_ : latinState_; }
    std::unordered_map<std::string, Entry> cache_;
    struct Width {
        int px = 0;
        long lastUsed = 0;
        bool warmed = false;
    };
    static std::string WidthKey(std::string_view text, int px, bool cjk);
    std::unordered_map<std::string, Width> widths_;  // a line's measured width, by size and face
    long frame_ = 0;
    long rendered_ = 0;
    struct Number {
        std::string text;
        float px = 0, w = 0;
        Align align = Align::Center;
        bool outline = false;
    };
    std::vector<Number> numbers_;  // noted since the last WarmNextNumber went through them
};

}  // namespace engine
