// SpriteText: the sprite text format parses to exact pixels; every kind of error names its line;
// garbage never crashes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/media/SpriteText.h"

namespace {

using engine::ParseSpriteText;
using engine::SpriteSheet;

// Feeds sprite sheets written as string literals to the parser and checks either the resulting
// sheet or the exact error message. The good sheets cover pixels, defaults, lookups by name and
// the spots where the syntax could be read two ways. The error tests go through ErrorOf, mostly
// with a few lines appended to a valid four-line head, so the expected line numbers can be counted
// from 5. A last test throws random and damaged text at the parser and checks only what must hold
// for whatever comes back.
constexpr uint32_t kClear = 0x00000000u;
// Pixels are packed as 0xRRGGBBAA. A six-digit colour gets alpha ff, so #1a1c2c becomes
// 0x1a1c2cff.
constexpr uint32_t kInk = 0x1a1c2cffu;
constexpr uint32_t kWhite = 0xf4f4f4ffu;
constexpr uint32_t kGlass = 0xf4f4f480u;

// Several tests depend on details here: run1, run2 and running share a prefix, idle has no digits,
// and g has its own alpha. The random test also uses this sheet as the text it damages.
const char* kTiny =
    "# a tiny sheet\n"
    "size 3 2          # width height\n"
    "pivot 1.5 0\n"
    "ppu 8\n"
    "palette\n"
    "  . transparent\n"
    "  k #1a1c2c\n"
    "  w #F4F4F4       # upper-case hex is fine\n"
    "  g #f4f4f480\n"
    "\n"
    "frame idle\n"
    "  .k.\n"
    "  wgk             # comment after a row\n"
    "frame run1\n"
    "  kkk\n"
    "  ...\n"
    "frame run2\n"
    "  www\n"
    "  www\n"
    "frame running\n"
    "  kwk\n"
    "  kwk\n";

// The error text of a sheet that must fail to parse.
std::string ErrorOf(const std::string& text) {
    // Starts empty, so the check below proves that the parser filled it in.
    std::string error;
    const auto sheet = ParseSpriteText(text, &error);
    EXPECT_FALSE(sheet.has_value()) << "parsed, but should fail:\n" << text;
    EXPECT_FALSE(error.empty());
    return error;
}

const std::string kHead = "size 2 2\npalette\n. transparent\nk #1a1c2c\n";  // lines 1-4

TEST(SpriteText, TinySheetParsesToExactPixels) {
    // The old text must be gone after a successful parse, so a caller may reuse one string for
    // several sheets.
    std::string error = "stale";
    const auto sheet = ParseSpriteText(kTiny, &error);
    ASSERT_TRUE(sheet.has_value()) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(sheet->width, 3);
    EXPECT_EQ(sheet->height, 2);
    EXPECT_FLOAT_EQ(sheet->pivotX, 1.5f);
    EXPECT_FLOAT_EQ(sheet->pivotY, 0.0f);
    EXPECT_FLOAT_EQ(sheet->pixelsPerUnit, 8.0f);
    // World size is pixels divided by pixels per unit: 3 / 8 = 0.375.
    EXPECT_FLOAT_EQ(sheet->WorldWidth(), 3.0f / 8.0f);
    EXPECT_EQ(sheet->border, engine::SpriteBorder{});
    ASSERT_EQ(sheet->frames.size(), 4u);

    const engine::SpriteFrame* idle = sheet->Find("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->name, "idle");
    EXPECT_EQ(idle->width, 3);
    EXPECT_EQ(idle->height, 2);
    // Row by row from the top, left to right: .k. and then wgk.
    const std::vector<uint32_t> expected = {kClear, kInk, kClear, kWhite, kGlass, kInk};
    EXPECT_EQ(idle->rgba, expected);
    EXPECT_EQ(idle->At(1, 0), kInk);    // top row first
    EXPECT_EQ(idle->At(0, 1), kWhite);  // bottom-left

    ASSERT_NE(sheet->Find("run1"), nullptr);
    EXPECT_EQ(sheet->Find("run1")->rgba, (std::vector<uint32_t>{kInk, kInk, kInk, kClear, kClear, kClear}));
    EXPECT_EQ(sheet->Find("nope"), nullptr);
}

TEST(SpriteText, AnimationTakesPrefixAndDigitsInFileOrder) {
    const auto sheet = ParseSpriteText(kTiny);
    ASSERT_TRUE(sheet);
    const auto run = sheet->Animation("run");
    ASSERT_EQ(run.size(), 2u);  // "running" is not part of it
    EXPECT_EQ(run[0]->name, "run1");
    EXPECT_EQ(run[1]->name, "run2");
    // The frame idle exists, but without digits after the prefix it is no animation frame; Find is
    // the way to reach it.
    EXPECT_TRUE(sheet->Animation("idle").empty());
    EXPECT_TRUE(sheet->Animation("jump").empty());
}

TEST(SpriteText, DefaultsPivotCentrePpu16NoBorder) {
    const auto sheet = ParseSpriteText(kHead + "frame a\n.k\nk.\n");
    ASSERT_TRUE(sheet);
    // The pivot is in pixels, so the centre of a 2 by 2 frame is 1, 1 and not 0.5, 0.5.
    EXPECT_FLOAT_EQ(sheet->pivotX, 1.0f);
    EXPECT_FLOAT_EQ(sheet->pivotY, 1.0f);
    EXPECT_FLOAT_EQ(sheet->pixelsPerUnit, 16.0f);
    EXPECT_EQ(sheet->border, engine::SpriteBorder{});
}

TEST(SpriteText, BorderCrlfAndSplitPalettes) {
    // With CRLF endings a carriage return left on a row would make it five characters wide and
    // fail the parse. The sheet also uses none as another word for transparent, and opens a second
    // palette after a frame, whose entry serves the frame that follows.
    const auto sheet = ParseSpriteText(
        "size 4 4\r\nborder 1 2 1 0\r\npalette\r\n. none\r\nframe a\r\n....\r\n....\r\n"
        "....\r\n....\r\npalette\r\nk #000000ff\r\nframe b\r\nkkkk\r\n....\r\n....\r\n....\r\n");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->border, (engine::SpriteBorder{1, 2, 1, 0}));
    ASSERT_EQ(sheet->frames.size(), 2u);
    EXPECT_EQ(sheet->frames[1].At(3, 0), 0x000000ffu);
}

TEST(SpriteText, RowsMaySpellKeywordsOtherThanPalette) {
    // Width 4, so the bare word "size" is a row, not a statement.
    const auto sheet =
        ParseSpriteText("size 4 1\npalette\ns #ff0000\ni #00ff00\nz #0000ff\ne #ffffff\nframe a\nsize\n");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frames[0].At(0, 0), 0xff0000ffu);
}

TEST(SpriteText, HashIsAColourNotACommentWhenGluedToHex) {
    // One line holds both uses: #12345678 is the colour with its alpha, while the # followed by a
    // blank starts a comment.
    const auto sheet = ParseSpriteText("size 1 1\npalette\nx #12345678 # note\nframe a\nx\n");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frames[0].rgba[0], 0x12345678u);
}

TEST(SpriteText, SplitSpriteName) {
    EXPECT_EQ(engine::SplitSpriteName("sprites/coin#spin2").sheet, "sprites/coin");
    EXPECT_EQ(engine::SplitSpriteName("sprites/coin#spin2").frame, "spin2");
    // Without a # the whole name is the sheet and the frame is empty.
    EXPECT_EQ(engine::SplitSpriteName("sprites/coin").sheet, "sprites/coin");
    EXPECT_EQ(engine::SplitSpriteName("sprites/coin").frame, "");
}

// ---- errors, each with its line ----

TEST(SpriteTextErrors, MissingSize) {
    EXPECT_EQ(ErrorOf("palette\n. transparent\nframe a\n.\n"),
              "line 3: frame before size: give 'size WIDTH HEIGHT' first");
    EXPECT_EQ(ErrorOf(""), "line 1: missing 'size WIDTH HEIGHT'");
    EXPECT_EQ(ErrorOf("# only a comment\n\n"), "line 2: missing 'size WIDTH HEIGHT'");
}

TEST(SpriteTextErrors, NoFrames) {
    EXPECT_EQ(ErrorOf(kHead), "line 4: no frames: add 'frame NAME' and its rows");
}

TEST(SpriteTextErrors, UnknownPaletteCharacter) {
    EXPECT_EQ(ErrorOf(kHead + "frame a\n..\n.x\n"),
              "line 7: unknown palette character 'x' in column 2 of frame 'a'");
    // These two bytes are one accented letter in UTF-8. Widths count bytes, so the row passes as 2
    // wide and fails on its first byte, shown in hex because it is not printable ASCII.
    EXPECT_EQ(ErrorOf(kHead + "frame a\n..\n\xc3\xa9\n"),
              "line 7: unknown palette character byte 0xc3 in column 1 of frame 'a'");
}

TEST(SpriteTextErrors, RowOfWrongWidth) {
    EXPECT_EQ(ErrorOf(kHead + "frame a\n...\n..\n"), "line 6: row has 3 characters, expected 2");
    EXPECT_EQ(ErrorOf(kHead + "frame a\n.\n..\n"), "line 6: row has 1 characters, expected 2");
    // This row is also 3 characters long, but the blank is reported rather than the width.
    EXPECT_EQ(ErrorOf(kHead + "frame a\n. k\n..\n"), "line 6: a row may not hold blanks: '. k'");
}

TEST(SpriteTextErrors, WrongRowCount) {
    // A missing row shows only when something else turns up, so the message gives the line where
    // that happened and the line where the frame began.
    EXPECT_EQ(ErrorOf(kHead + "frame a\n..\nframe b\n..\n..\n"),
              "line 7: frame 'a' (line 5) has 1 rows, expected 2");
    EXPECT_EQ(ErrorOf(kHead + "frame a\n..\n"),
              "line 6: end of file, but frame 'a' (line 5) has 1 rows, expected 2");
    EXPECT_EQ(ErrorOf(kHead + "frame a\n..\n..\n..\n"), "line 8: frame 'a' already has its 2 rows");
}

TEST(SpriteTextErrors, BadColour) {
    EXPECT_EQ(ErrorOf("size 1 1\npalette\nk #12345\n"),
              "line 3: bad colour '#12345' (use #rrggbb, #rrggbbaa or transparent)");
    // Six characters follow the #, so the length is right and the g alone spoils it.
    EXPECT_EQ(ErrorOf("size 1 1\npalette\nk #12345g\n"),
              "line 3: bad colour '#12345g' (use #rrggbb, #rrggbbaa or transparent)");
    EXPECT_EQ(ErrorOf("size 1 1\npalette\nk red\n"),
              "line 3: bad colour 'red' (use #rrggbb, #rrggbbaa or transparent)");
}

TEST(SpriteTextErrors, BadPaletteEntries) {
    EXPECT_EQ(ErrorOf("size 1 1\npalette\nk #000000\nk #ffffff\n"),
              "line 4: palette character 'k' defined twice");
    EXPECT_EQ(ErrorOf("size 1 1\npalette\nkk #000000\n"),
              "line 3: a palette entry is one character and a colour, e.g. 'k #1a1c2c'; got 'kk'");
    EXPECT_EQ(ErrorOf("size 1 1\npalette\nk\n"),
              "line 3: a palette entry is one character and a colour, e.g. 'k #1a1c2c'; got 'k'");
    EXPECT_EQ(ErrorOf("size 1 1\npalette\n\xff #000000\n"),
              "line 3: palette character byte 0xff not allowed (printable, not '#')");
}

TEST(SpriteTextErrors, BadStatements) {
    EXPECT_EQ(ErrorOf("size 16\n"), "line 1: size takes two numbers: width height");
    EXPECT_EQ(ErrorOf("size a 16\n"), "line 1: size needs whole numbers, got 'a' '16'");
    // The range check covers both ends: 0 and 99999 give the same message.
    EXPECT_EQ(ErrorOf("size 0 16\n"), "line 1: size must be from 1 to 1024 pixels a side");
    EXPECT_EQ(ErrorOf("size 99999 16\n"), "line 1: size must be from 1 to 1024 pixels a side");
    // Too large for the integer type, so it is refused as not a number instead of wrapping round
    // to a size that might pass.
    EXPECT_EQ(ErrorOf("size 99999999999999999999 16\n"),
              "line 1: size needs whole numbers, got '99999999999999999999' '16'");
    EXPECT_EQ(ErrorOf("size 2 2\nsize 2 2\n"), "line 2: size given twice (first on line 1)");
    EXPECT_EQ(ErrorOf(kHead + "frame a\n..\n..\nsize 2 2\n"), "line 8: size given twice (first on line 1)");
    EXPECT_EQ(ErrorOf("size 2 2\npivot x 0\n"), "line 2: pivot needs numbers, got 'x' '0'");
    // Common library conversions such as strtod accept nan, so it needs refusing on its own.
    EXPECT_EQ(ErrorOf("size 2 2\npivot nan 0\n"), "line 2: pivot needs numbers, got 'nan' '0'");
    EXPECT_EQ(ErrorOf("size 2 2\nppu 0\n"), "line 2: ppu must be a number above 0, got '0'");
    EXPECT_EQ(ErrorOf("size 2 2\nborder 1 1 1\n"),
              "line 2: border takes four whole numbers: left top right bottom");
    EXPECT_EQ(ErrorOf("size 2 2\nborder 1 1 -1 0\n"), "line 2: border needs whole numbers of 0 or more");
    // Left and right together take 2 + 1 = 3 pixels of a frame 2 wide. The head loses its own size
    // line here, as a second size would be an error itself.
    EXPECT_EQ(ErrorOf("size 2 2\nborder 2 0 1 0\n" + kHead.substr(9) + "frame a\n..\n..\n"),
              "line 2: border is wider or taller than the frame");
    EXPECT_EQ(ErrorOf("size 2 2\npalette x\n"),
              "line 2: palette takes nothing on its line; entries follow, one a line");
    EXPECT_EQ(ErrorOf(kHead + "frame\n"), "line 5: frame takes one name (one word)");
    EXPECT_EQ(ErrorOf(kHead + "frame a b\n"), "line 5: frame takes one name (one word)");
    EXPECT_EQ(ErrorOf(kHead + "frame a\n..\n..\nframe a\n..\n..\n"), "line 8: frame 'a' defined twice");
    EXPECT_EQ(ErrorOf("sise 2 2\n"),
              "line 1: unknown statement 'sise' (expected size, pivot, ppu, border, palette or frame)");
}

TEST(SpriteTextErrors, NullErrorPointerIsFine) {
    // Callers that do not want the message may pass null; the result alone tells of the failure.
    EXPECT_FALSE(ParseSpriteText("garbage", nullptr));
}

// Random garbage and random damage to a good sheet: never a crash, and a failure always says
// which line.
TEST(SpriteTextErrors, GarbageNeverCrashes) {
    // The fixed seed and the plain remainders give the same texts on every run, since the standard
    // fixes this generator's output but not that of its distributions.
    std::mt19937 rng(12345);
    const std::string good = kTiny;
    const std::string alphabet = "size pivot ppu border palette frame #.kwg0123456789\n\r\t -";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // The rounds take turns: any bytes at all, zero included; characters the format itself
        // uses, which get further into the parser; and the good sheet with one to four edits.
        if (round % 3 == 0) {
            const int len = static_cast<int>(rng() % 200);
            for (int i = 0; i < len; ++i) text += static_cast<char>(rng() % 256);
        } else if (round % 3 == 1) {
            const int len = static_cast<int>(rng() % 300);
            for (int i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
        } else {
            text = good;
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = rng() % text.size();
                switch (rng() % 3) {
                    case 0:
                        text[at] = static_cast<char>(rng() % 256);
                        break;
                    case 1:
                        // erase stops at the end of the string, so a count that reaches past it is
                        // harmless.
                        text.erase(at, 1 + rng() % 5);
                        break;
                    default:
                        text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                        break;
                }
                // The next edit takes a remainder by the size, which must not be zero.
                if (text.empty()) text = "x";
            }
        }
        std::string error;
        const auto sheet = ParseSpriteText(text, &error);
        if (sheet) {
            EXPECT_EQ(error, "");
            ASSERT_FALSE(sheet->frames.empty());
            // Whatever parsed must have a full pixel buffer in each frame, or reading a pixel by
            // its row and column could run past the end.
            for (const auto& f : sheet->frames)
                ASSERT_EQ(f.rgba.size(), static_cast<std::size_t>(sheet->width) * sheet->height);
        } else {
            // rfind from position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
            // Messages quote parts of the input, so the limit keeps a long broken line from being
            // echoed whole.
            EXPECT_LT(error.size(), 300u) << error;
        }
    }
}

}  // namespace
