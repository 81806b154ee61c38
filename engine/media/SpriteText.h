// SpriteText: sprite sheets kept as text, a palette and rows of characters, one sheet per file
// (content/sprites/NAME.sprite). Pure C++, no SDL: the backend turns the pixels into textures.
//
// The format, one statement a line:
//
//   # a comment: a line whose first non-blank character is '#', or '#' after a blank and
//   #            followed by a blank or the end of the line ("size 16 16   # frame size")
//   size 16 16        frame width and height in pixels (required, before the first frame)
//   pivot 8 8         pivot in pixels from the bottom-left corner (optional, default the centre;
//                     fractions allowed: "pivot 7.5 0")
//   ppu 16            pixels per world unit (optional, default 16: 16x16 pixels are 1x1 unit)
//   border 4 4 4 4    nine-slice insets in pixels: left top right bottom (optional, default 0)
//   palette           palette entries follow, one per line: a character and a colour
//     . transparent   "transparent" (or "none"), #rrggbb, or #rrggbbaa
//     k #1a1c2c
//     W #f4f4f480     (half transparent white)
//   frame idle        a named frame; exactly `height` rows of `width` characters follow
//     ..kk..
//     .kwwk.
//
// Palette characters are printable ASCII other than '#' and blanks; each is defined once, and
// before the first row that uses it. Palettes may be split into several `palette` blocks.
// Rows hold no blanks (a trailing comment after a blank is fine). Frame names are one word and
// unique within a sheet. Blank lines are ignored everywhere; "\r\n" line ends are accepted.
// A row that spells exactly "palette" is read as the keyword, so do not draw one.
//
// Resource names: "sprites/coin" is the sheet content/sprites/coin.sprite (its first frame when
// one picture is wanted), "sprites/coin#spin2" one frame of it (see SplitSpriteName).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SpriteFrame {
    std::string name;
    int width = 0;
    int height = 0;
    // Row-major, top row first, one 0xRRGGBBAA value per pixel (width * height values).
    std::vector<uint32_t> rgba;

    uint32_t At(int x, int y) const { return rgba[static_cast<std::size_t>(y) * width + x]; }
};

struct SpriteBorder {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SpriteBorder&) const = default;
};

struct SpriteSheet {
    int width = 0;                 // frame width in pixels
    int height = 0;                // frame height in pixels
    float pivotX = 0, pivotY = 0;  // pixels from the bottom-left corner
    float pixelsPerUnit = 16;
    SpriteBorder border;              // nine-slice insets, all 0 when the sheet does not stretch
    std::vector<SpriteFrame> frames;  // in file order, at least one

    // The frame with this name, or nullptr.
    const SpriteFrame* Find(std::string_view name) const;
    // The frames named PREFIX followed by digits only ("run" -> run1, run2, ...), in file
    // order: an animation. Empty when there are none.
    std::vector<const SpriteFrame*> Animation(std::string_view prefix) const;
    // Size of a frame in world units.
    float WorldWidth() const { return static_cast<float>(width) / pixelsPerUnit; }
    float WorldHeight() const { return static_cast<float>(height) / pixelsPerUnit; }
};

// Largest frame side accepted, so garbage input cannot ask for huge allocations.
inline constexpr int kMaxSpriteSide = 1024;

// Parses a sheet. On error returns nullopt and, if `error` is not null, sets it to
// "line N: what is wrong" (N counted from 1). Never throws on bad input.
std::optional<SpriteSheet> ParseSpriteText(std::string_view text, std::string* error = nullptr);

// Splits a sprite name at its first '#': "sprites/coin#spin2" -> {"sprites/coin", "spin2"};
// the frame part is empty when there is no '#'.
struct SpriteName {
    std::string_view sheet;
    std::string_view frame;
};
SpriteName SplitSpriteName(std::string_view name);

}  // namespace engine
