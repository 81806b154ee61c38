/*
 * Turns a string into white SDL_ttf textures once and then tints, places and copies them on each
 * draw. Draw, Box and Warm share one path: Layout picks the face, decides on wrapping and works
 * out the position, and Render finds or makes the cached textures. Two maps carry the state
 * between frames, one for textures and one for measured widths, both aged by the frame counter
 * that EndFrame advances. Numbers noted by Draw feed WarmNextNumber, which goes through Warm to
 * fill the same cache. Entry pointers stay good while the cache grows, but not past the EndFrame
 * that erases their entry.
 */
#include "engine/backend/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/data/Log.h"

namespace engine {

namespace {
// Looked up in order; the first that opens is used.
const char* const kLatinFaces[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// A .ttc file holds several faces, so the index says which one to open; a plain .ttf uses 0.
struct CjkFace {
    const char* file;
    long index;
};
const CjkFace kCjkFaces[] = {
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},  // face 2: Simplified Chinese
    {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", 0},
};
constexpr int kOpenSize = 28;
constexpr long kKeepFrames = 90;  // a text not drawn for this many frames loses its texture

// Next code point of a UTF-8 string; malformed bytes come out as themselves.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    // The lead byte gives the number of continuation bytes, each adding six bits: E4 B8 AD starts
    // with 4, becomes 0x138, then 0x4E2D. The size check in the loop keeps a sequence cut off at
    // the end of the string from reading past it.
    auto b = static_cast<unsigned char>(s[i++]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : extra == 1 ? b & 0x1Fu : b;
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    return cp;
}
}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* r) : r_(r) {}

// The SDL renderer must outlive this object, as its textures are destroyed here. Fonts are closed
// before TTF_Quit, which runs only if this object's TTF_Init succeeded.
TextRenderer::~TextRenderer() {
    for (auto& [k, e] : cache_) {
        if (e.fill) SDL_DestroyTexture(e.fill);
        if (e.outline) SDL_DestroyTexture(e.outline);
    }
    if (latin_) TTF_CloseFont(latin_);
    if (cjk_) TTF_CloseFont(cjk_);
    if (ttfReady_) TTF_Quit();
}

// One matching character sends the whole text to the CJK face, so a line is never mixed from two
// fonts. U+4E2D matches; U+1F600 does not, being below 0x20000.
bool TextRenderer::NeedsCjk(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = NextCodePoint(s, i);
        if ((cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
            (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || cp >= 0x20000)
            return true;
    }
    return false;
}

TextRenderer::Align TextRenderer::AlignFromName(std::string_view n) {
    if (n == "left") return Align::Left;
    if (n == "right") return Align::Right;
    return Align::Center;
}

// Opens faces on first use. The tried flags are set before the search, so missing fonts cost one
// disk lookup and one warning, while a failed TTF_Init is tried again on each call but logged
// once. Without a CJK face the request falls through to the Latin one, so null means that no
// usable face is left.
TTF_Font* TextRenderer::Face(bool cjk) {
    if (!ttfReady_) {
        if (TTF_Init() != 0) {
            static bool said = false;
            if (!said) Log::Warn(std::string("Text cannot be drawn: ") + TTF_GetError());
            said = true;
            return nullptr;
        }
        ttfReady_ = true;
    }
    if (cjk) {
        if (!cjkTried_) {
            cjkTried_ = true;
            for (const CjkFace& f : kCjkFaces)
                if (std::filesystem::exists(f.file) && (cjk_ = TTF_OpenFontIndex(f.file, kOpenSize, f.index))) break;
            if (!cjk_) Log::Warn("No CJK font found (install fonts-wqy-microhei): such texts use the Latin font");
        }
        if (cjk_) return cjk_;
    }
    if (!latinTried_) {
        latinTried_ = true;
        for (const char* f : kLatinFaces)
            if (std::filesystem::exists(f) && (latin_ = TTF_OpenFont(f, kOpenSize))) break;
        if (!latin_) Log::Warn("No font found (install fonts-dejavu-core): texts are not drawn");
    }
    return latin_;
}

// Whatever changes the pixels must be in the key: "Play" at 28 pixels, Latin, no outline,
// unwrapped and centred is "28l-01|Play". Colour is left out because Draw tints the white fill, so
// one entry serves every colour.
TextRenderer::Entry* TextRenderer::Render(std::string_view text, int px, bool cjk, bool outline, int wrapWidth,
                                          Align align) {
    std::string key;
    key.reserve(text.size() + 32);
    key += std::to_string(px);
    key += cjk ? 'c' : 'l';
    key += outline ? 'o' : '-';
    key += std::to_string(wrapWidth);
    key += static_cast<char>('0' + static_cast<int>(align));
    key += '|';
    key += text;
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* font = Face(cjk);
    if (!font) return nullptr;
    SetSize(font, px);
    TTF_SetFontWrappedAlign(font, align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                          : TTF_WRAPPED_ALIGN_CENTER);
    // SDL_ttf wants a terminated string, which a string_view does not promise.
    std::string s(text);
    Entry e;
    e.lastUsed = frame_;
    // The face may still carry the outline of an earlier text, which would thicken the fill.
    SetOutline(font, 0);
    // A wrap width of 0 breaks lines only at newlines in the text.
    SDL_Surface* fill = TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), SDL_Color{255, 255, 255, 255},
                                                       static_cast<Uint32>(std::max(0, wrapWidth)));
    if (!fill) return nullptr;
    ++rendered_;
    e.w = fill->w;
    e.h = fill->h;
    e.fill = SDL_CreateTextureFromSurface(r_, fill);
    SDL_FreeSurface(fill);
    if (outline) {
        // The rim grows with the text but never vanishes: 28 pixels gives 2, and 10 gives 1.
        e.outlinePx = std::max(1, static_cast<int>(std::lround(px / 14.0)));
        SetOutline(font, e.outlinePx);
        if (SDL_Surface* o = TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), SDL_Color{20, 22, 34, 255},
                                                            static_cast<Uint32>(std::max(0, wrapWidth)))) {
            e.outline = SDL_CreateTextureFromSurface(r_, o);
            SDL_FreeSurface(o);
        }
    }
    return &cache_.emplace(std::move(key), e).first->second;
}

// Outline, alignment and wrapping are absent because the width is measured unwrapped with the
// outline at 0, so all those variants share one measurement.
std::string TextRenderer::WidthKey(std::string_view text, int px, bool cjk) {
    std::string key = std::to_string(px);
    key += cjk ? 'c' : 'l';
    key += '|';
    key += text;
    return key;
}

TextRenderer::Entry* TextRenderer::Layout(std::string_view text, float pixelSize, Color color, Align align,
                                          bool outline, float x, float y, float w, float h, float& left, float& top) {
    if (text.empty() || color.a <= 0) return nullptr;
    int px = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 512);
    bool cjk = NeedsCjk(text);
    TTF_Font* font = Face(cjk);
    if (!font) return nullptr;
    // Wrap only what does not fit, so a short label is never broken.
    // The width is measured once while the text is in use: shaping a line is most of its cost.
    int wrap = 0;
    // A rectangle narrower than one pixel means no wrapping. Otherwise a line measured at 300
    // wraps at 200 in a rectangle 200.5 wide and stays whole in one of 320.
    if (w >= 1) {
        std::string key = WidthKey(text, px, cjk);
        auto it = widths_.find(key);
        if (it == widths_.end()) {
            SetSize(font, px);
            SetOutline(font, 0);
            int tw = 0, th = 0;
            std::string s(text);
            // A failed measurement counts as width 0, so the text is left unwrapped.
            if (TTF_SizeUTF8(font, s.c_str(), &tw, &th) != 0) tw = 0;
            it = widths_.emplace(std::move(key), Width{tw, frame_}).first;
        }
        it->second.lastUsed = frame_;
        if (it->second.px > w) wrap = static_cast<int>(w);
    }
    Entry* e = Render(text, px, cjk, outline, wrap, align);
    if (!e || !e->fill) return nullptr;
    // Whole-pixel positions keep the glyphs from being resampled. Centring a 40 pixel text in x
    // 10, width 101 gives 40.5, rounded to 41.
    left = std::round(align == Align::Left    ? x
                      : align == Align::Right ? x + w - static_cast<float>(e->w)
                                              : x + (w - static_cast<float>(e->w)) / 2);
    top = std::round(y + (h - static_cast<float>(e->h)) / 2);
    return e;
}

void TextRenderer::Box(std::string_view text, float pixelSize, Color color, Align align, bool outline, float x,
                       float y, float w, float h, float box[4]) {
    float left = 0, top = 0;
    box[0] = box[1] = box[2] = box[3] = 0;
    Entry* e = Layout(text, pixelSize, color, align, outline, x, y, w, h, left, top);
    if (!e) return;
    // Mirrors where Draw puts the outline: a 40 x 20 fill with a rim of 2 gives 44 x 24, enlarged
    // below if the outline texture is bigger.
    const float rim = e->outline ? static_cast<float>(e->outlinePx) : 0;
    box[0] = left - rim;
    box[1] = top - rim;
    box[2] = static_cast<float>(e->w) + 2 * rim;
    box[3] = static_cast<float>(e->h) + 2 * rim;
    if (e->outline) {
        int ow = 0, oh = 0;
        SDL_QueryTexture(e->outline, nullptr, nullptr, &ow, &oh);
        box[2] = std::max(box[2], static_cast<float>(ow));
        box[3] = std::max(box[3], static_cast<float>(oh));
    }
}

void TextRenderer::Draw(std::string_view text, float pixelSize, Color color, Align align, bool outline, float x,
                        float y, float w, float h) {
    if (noteNumbers && !text.empty() && text.size() < 10 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) && numbers_.size() < 16) {
        // Position and colour are not compared, as neither affects the texture to be made ahead.
        const bool known = std::any_of(numbers_.begin(), numbers_.end(), [&](const Number& n) {
            return n.text == text && n.px == pixelSize && n.w == w && n.align == align && n.outline == outline;
        });
        if (!known) numbers_.push_back({std::string(text), pixelSize, w, align, outline});
    }
    float left = 0, top = 0;
    Entry* e = Layout(text, pixelSize, color, align, outline, x, y, w, h, left, top);
    if (!e) return;
    auto a = static_cast<Uint8>(std::lround(Clamp01(color.a) * 255));
    // The outline goes first so that the fill covers its inner part. Its dark colour is baked in,
    // so only alpha is set.
    if (e->outline) {
        SDL_SetTextureAlphaMod(e->outline, a);
        int ow = 0, oh = 0;
        SDL_QueryTexture(e->outline, nullptr, nullptr, &ow, &oh);
        SDL_FRect d{left - static_cast<float>(e->outlinePx), top - static_cast<float>(e->outlinePx),
                    static_cast<float>(ow), static_cast<float>(oh)};
        SDL_RenderCopyF(r_, e->outline, nullptr, &d);
    }
    SDL_SetTextureColorMod(e->fill, static_cast<Uint8>(std::lround(Clamp01(color.r) * 255)),
                           static_cast<Uint8>(std::lround(Clamp01(color.g) * 255)),
                           static_cast<Uint8>(std::lround(Clamp01(color.b) * 255)));
    SDL_SetTextureAlphaMod(e->fill, a);
    SDL_FRect d{left, top, static_cast<float>(e->w), static_cast<float>(e->h)};
    SDL_RenderCopyF(r_, e->fill, nullptr, &d);
}

// The recorded size starts at -1, so the first call reaches SDL_ttf even when it asks for the size
// the face was opened at.
void TextRenderer::SetSize(TTF_Font* font, int px) {
    FaceState& st = StateOf(font);
    if (st.px == px) return;
    TTF_SetFontSize(font, px);
    st.px = px;
}

void TextRenderer::SetOutline(TTF_Font* font, int px) {
    FaceState& st = StateOf(font);
    if (st.outline == px) return;
    TTF_SetFontOutline(font, px);
    st.outline = px;
}

// The opaque white only gets past Layout's alpha test. The width must be the one Draw will use,
// since it decides the wrapping and so the key.
bool TextRenderer::Warm(std::string_view text, float pixelSize, Align align, bool outline, float w) {
    const size_t before = cache_.size();
    float left = 0, top = 0;
    Entry* e = Layout(text, pixelSize, Color{1, 1, 1, 1}, align, outline, 0, 0, w, 0, left, top);
    if (!e) return false;
    e->warmed = true;
    // Must match Layout's rounding and clamping, or the width entry is not found and ages out.
    const int px = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 512);
    if (auto it = widths_.find(WidthKey(text, px, NeedsCjk(text))); it != widths_.end()) it->second.warmed = true;
    return cache_.size() != before;
}

// Renders at most one text per call, skipping numbers whose successor is already cached.
bool TextRenderer::WarmNextNumber() {
    while (!numbers_.empty()) {
        Number n = std::move(numbers_.back());
        numbers_.pop_back();
        // The number plus one, in decimal.
        std::string next = n.text;
        // Trailing nines turn to zeros and the digit before them goes up: "199" becomes "200".
        // Only all nines reach i == 0, where "99" gains a digit and becomes "100".
        size_t i = next.size();
        while (i > 0 && next[i - 1] == '9') next[--i] = '0';
        if (i == 0)
            next.insert(next.begin(), '1');
        else
            ++next[i - 1];
        if (Warm(next, n.px, n.align, n.outline, n.w)) return true;
    }
    return false;
}

// Last-use frames are untouched, so a text long undrawn goes at the next EndFrame.
void TextRenderer::ReleaseWarmed() {
    for (auto& [k, e] : cache_) e.warmed = false;
    for (auto& [k, wd] : widths_) wd.warmed = false;
}

void TextRenderer::EndFrame() {
    ++frame_;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A text last used in frame 10 survives while the counter is at most 100 and goes when it
        // reaches 101.
        if (!it->second.warmed && frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.fill) SDL_DestroyTexture(it->second.fill);
            if (it->second.outline) SDL_DestroyTexture(it->second.outline);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(widths_, [&](const auto& kv) { return !kv.second.warmed && frame_ - kv.second.lastUsed > kKeepFrames; });
}

}  // namespace engine
