/*
 * Turns the text of a sprite sheet into frames of packed RGBA pixels, or into one message about
 * the first bad line. Run cuts the text at newlines and passes each line to Line, which strips the
 * comment and, by the current mode, hands the rest to Directive, PaletteEntry or Row; Finish then
 * makes the checks that need the whole text. These steps share the parser's members and report
 * trouble by returning false through Fail, which ends the loop. The lookups at the end work on a
 * finished sheet or on a bare resource name.
 */
#include "engine/media/SpriteText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace engine {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// '\r' is trimmed here because Run splits at '\n' alone and IsBlank does not count '\r'; otherwise
// it would stick to the last word of a "\r\n" line.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The line without its comment, trimmed.
std::string_view StripComment(std::string_view line) {
    line = Trim(line);
    if (!line.empty() && line.front() == '#') return {};
    // Starts at 1 because the character before is looked at, and a leading '#' is already handled.
    // "k #1a1c2c" keeps its colour since a '1' follows the '#', while "size 16 16 # frame" is cut.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '#' && IsBlank(line[i - 1]) && (i + 1 == line.size() || IsBlank(line[i + 1])))
            return Trim(line.substr(0, i));
    }
    return line;
}

// The words are views into s, so they last only as long as the parsed text; whatever outlives it,
// such as a frame's name, has to be copied.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Directive tests the other five words by name and takes what remains as "frame", so a word added
// here needs its own branch there.
bool IsKeyword(std::string_view w) {
    return w == "size" || w == "pivot" || w == "ppu" || w == "border" || w == "palette" || w == "frame";
}

// A character as it should appear in a message: 'c', or a byte code for unprintable ones.
std::string Shown(char c) {
    // The unsigned value keeps the table indexes in range where char is signed: 0xe9 gives u >> 4
    // = 14 and u & 15 = 9, shown as "byte 0xe9".
    const auto u = static_cast<unsigned char>(c);
    if (u >= 33 && u <= 126) return std::string("'") + c + "'";
    static const char* hex = "0123456789abcdef";
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

// Quotes user text in messages, shortened so garbage cannot make huge messages.
std::string Quoted(std::string_view s) {
    std::string out = "'";
    for (char c : s.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 32 && u <= 126) ? c : '?';
    }
    if (s.size() > 40) out += "...";
    return out + "'";
}

// The whole word must be a number: "16px" and "7.5" stop before the end and fail. `out` may
// already hold the leading part by then (16 for "16px"), so use it only after true.
bool ParseInt(std::string_view s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ParseFloat(std::string_view s, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // from_chars also reads "inf" and "nan" as numbers, so they are refused here.
    return ec == std::errc() && p == end && std::isfinite(out);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Packs a colour as 0xRRGGBBAA. `out` is left alone when the text is no colour.
bool ParseColour(std::string_view s, uint32_t& out) {
    if (s == "transparent" || s == "none") {
        out = 0;
        return true;
    }
    if (s.size() != 7 && s.size() != 9) return false;
    if (s.front() != '#') return false;
    uint32_t v = 0;
    for (char c : s.substr(1)) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    // Six digits get an opaque alpha: "#1a1c2c" becomes 0x1a1c2cff. Eight digits already fill the
    // 32 bits.
    out = s.size() == 7 ? (v << 8) | 0xffu : v;
    return true;
}

class Parser {
public:
    std::optional<SpriteSheet> Run(std::string_view text, std::string* error);

private:
    // Says what a line that is no statement means: an error in Top, an entry in Palette, a row in
    // Frame. The size, pivot, ppu and border statements go back to Top, so any of them ends a
    // palette block.
    enum class Mode { Top, Palette, Frame };

    // Always returns false, so a step can record its message and give up in one return statement.
    bool Fail(int line, const std::string& what) {
        error_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }
    bool Line(int n, std::string_view line);
    bool Directive(int n, const std::vector<std::string_view>& w);
    bool PaletteEntry(int n, const std::vector<std::string_view>& w);
    bool Row(int n, std::string_view row);
    // Fails when the frame being read still lacks rows.
    bool FrameComplete(int n, bool atEnd);
    bool Finish(int lastLine);

    // Filled in place and moved out by Run on success, so a Parser serves for one text only.
    SpriteSheet sheet_;
    std::string error_;
    Mode mode_ = Mode::Top;
    // Both tables are indexed by ASCII code. The flag is needed because "transparent" is stored as
    // 0, the same value as an unset colour.
    std::array<bool, 128> defined_{};
    std::array<uint32_t, 128> colour_{};
    int rowsRead_ = 0;
    int frameLine_ = 0;
    // The line where each statement stood, 0 while it has not been seen; this works because lines
    // count from 1.
    int sizeLine_ = 0, pivotLine_ = 0, ppuLine_ = 0, borderLine_ = 0;
};

std::optional<SpriteSheet> Parser::Run(std::string_view text, std::string* error) {
    int n = 0;
    bool ok = true;
    std::size_t pos = 0;
    while (ok && pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        ++n;
        ok = Line(n, text.substr(pos, eol - pos));
        // Without a final newline eol is text.size(), so pos ends one past it and the loop stops.
        // With one, pos equals the size and no extra empty line is counted.
        pos = eol + 1;
    }
    if (ok) ok = Finish(n > 0 ? n : 1);
    if (!ok) {
        if (error) *error = error_;
        return std::nullopt;
    }
    if (error) error->clear();
    // The move is needed because sheet_ is a member: a plain return would copy all the pixels.
    return std::move(sheet_);
}

bool Parser::Line(int n, std::string_view raw) {
    const std::string_view line = StripComment(raw);
    if (line.empty()) return true;
    const std::vector<std::string_view> w = Words(line);
    const bool hasBlank = w.size() > 1;
    // A line that is not empty after trimming has at least one word, so front() is valid.
    const std::string_view first = w.front();
    // Rows hold no blanks, so a keyword followed by something is always a statement; a bare
    // keyword is one too unless it could be a row of this sheet ("palette" always is).
    const bool statement = IsKeyword(first) &&
                           (hasBlank || first == "palette" || static_cast<int>(first.size()) != sheet_.width);

    // Missing rows come first, since a statement here means the frame stopped too early and
    // FrameComplete reports it. In a sheet 4 wide, a lone "size" is taken as a row, but "size 8 8"
    // is a statement.
    if (mode_ == Mode::Frame && rowsRead_ < sheet_.height) {
        if (statement) return FrameComplete(n, false);
        if (hasBlank) return Fail(n, "a row may not hold blanks: " + Quoted(line));
        return Row(n, line);
    }
    if (statement) return Directive(n, w);
    if (mode_ == Mode::Palette) return PaletteEntry(n, w);
    if (mode_ == Mode::Frame) {
        return Fail(n, "frame " + Quoted(sheet_.frames.back().name) + " already has its " +
                           std::to_string(sheet_.height) + " rows");
    }
    return Fail(
        n, "unknown statement " + Quoted(first) + " (expected size, pivot, ppu, border, palette or frame)");
}

// In Frame mode a frame has already been pushed, so back() is valid. atEnd changes only the
// wording of the message.
bool Parser::FrameComplete(int n, bool atEnd) {
    if (mode_ != Mode::Frame || rowsRead_ >= sheet_.height) return true;
    return Fail(n, std::string(atEnd ? "end of file, but " : "") + "frame " +
                       Quoted(sheet_.frames.back().name) + " (line " + std::to_string(frameLine_) + ") has " +
                       std::to_string(rowsRead_) + " rows, expected " + std::to_string(sheet_.height));
}

bool Parser::Directive(int n, const std::vector<std::string_view>& w) {
    const std::string_view key = w.front();
    const std::size_t args = w.size() - 1;
    // Keeps the line of the first use in `seen`, both to refuse a second one and to name the first
    // in the message.
    auto onlyOnce = [&](int& seen) {
        if (seen)
            return Fail(n, std::string(key) + " given twice (first on line " + std::to_string(seen) + ")");
        seen = n;
        return true;
    };
    if (key == "size") {
        if (!onlyOnce(sizeLine_)) return false;
        if (!sheet_.frames.empty()) return Fail(n, "size must come before the first frame");
        if (args != 2) return Fail(n, "size takes two numbers: width height");
        int width = 0, height = 0;
        if (!ParseInt(w[1], width) || !ParseInt(w[2], height))
            return Fail(n, "size needs whole numbers, got " + Quoted(w[1]) + " " + Quoted(w[2]));
        // Checked before the numbers are stored, because they later decide how much memory each
        // frame reserves: at most 1024 * 1024 values of 4 bytes, or 4 MiB.
        if (width < 1 || height < 1 || width > kMaxSpriteSide || height > kMaxSpriteSide)
            return Fail(n, "size must be from 1 to " + std::to_string(kMaxSpriteSide) + " pixels a side");
        sheet_.width = width;
        sheet_.height = height;
        mode_ = Mode::Top;
        return true;
    }
    if (key == "pivot") {
        if (!onlyOnce(pivotLine_)) return false;
        if (args != 2) return Fail(n, "pivot takes two numbers: x y (pixels from the bottom-left)");
        // Parsed straight into the sheet, which is dropped if this fails. The pivot has no range
        // check, so it may lie outside the frame.
        if (!ParseFloat(w[1], sheet_.pivotX) || !ParseFloat(w[2], sheet_.pivotY))
            return Fail(n, "pivot needs numbers, got " + Quoted(w[1]) + " " + Quoted(w[2]));
        mode_ = Mode::Top;
        return true;
    }
    if (key == "ppu") {
        if (!onlyOnce(ppuLine_)) return false;
        if (args != 1) return Fail(n, "ppu takes one number: pixels per world unit");
        // Zero must be refused because WorldWidth and WorldHeight divide by this value.
        if (!ParseFloat(w[1], sheet_.pixelsPerUnit) || sheet_.pixelsPerUnit <= 0)
            return Fail(n, "ppu must be a number above 0, got " + Quoted(w[1]));
        mode_ = Mode::Top;
        return true;
    }
    if (key == "border") {
        if (!onlyOnce(borderLine_)) return false;
        if (args != 4) return Fail(n, "border takes four whole numbers: left top right bottom");
        // The insets are not compared with the frame here, as border may come before size; Finish
        // does that.
        SpriteBorder& b = sheet_.border;
        if (!ParseInt(w[1], b.left) || !ParseInt(w[2], b.top) || !ParseInt(w[3], b.right) ||
            !ParseInt(w[4], b.bottom) || b.left < 0 || b.top < 0 || b.right < 0 || b.bottom < 0)
            return Fail(n, "border needs whole numbers of 0 or more");
        mode_ = Mode::Top;
        return true;
    }
    if (key == "palette") {
        if (args != 0) return Fail(n, "palette takes nothing on its line; entries follow, one a line");
        // Earlier entries stay defined, so a later block adds to them and may not redefine a
        // character.
        mode_ = Mode::Palette;
        return true;
    }
    // frame
    if (args != 1) return Fail(n, "frame takes one name (one word)");
    // A size line that fails ends the parse, so a nonzero sizeLine_ means width and height are
    // valid.
    if (!sizeLine_) return Fail(n, "frame before size: give 'size WIDTH HEIGHT' first");
    if (sheet_.Find(w[1])) return Fail(n, "frame " + Quoted(w[1]) + " defined twice");
    SpriteFrame frame;
    frame.name = std::string(w[1]);
    frame.width = sheet_.width;
    frame.height = sheet_.height;
    frame.rgba.reserve(static_cast<std::size_t>(sheet_.width) * sheet_.height);
    sheet_.frames.push_back(std::move(frame));
    mode_ = Mode::Frame;
    // The frame before this one needs no check: Line lets a statement through only once all its
    // rows are read.
    rowsRead_ = 0;
    frameLine_ = n;
    return true;
}

bool Parser::PaletteEntry(int n, const std::vector<std::string_view>& w) {
    if (w.size() != 2 || w[0].size() != 1)
        return Fail(n,
                    "a palette entry is one character and a colour, e.g. 'k #1a1c2c'; got " + Quoted(w[0]));
    const char c = w[0][0];
    const auto u = static_cast<unsigned char>(c);
    // The range check must come before the tables are indexed. '#' is excluded because a row
    // starting with it would be dropped as a comment.
    if (u < 33 || u > 126 || c == '#')
        return Fail(n, "palette character " + Shown(c) + " not allowed (printable, not '#')");
    if (defined_[u]) return Fail(n, "palette character " + Shown(c) + " defined twice");
    uint32_t colour = 0;
    if (!ParseColour(w[1], colour))
        return Fail(n, "bad colour " + Quoted(w[1]) + " (use #rrggbb, #rrggbbaa or transparent)");
    defined_[u] = true;
    colour_[u] = colour;
    return true;
}

bool Parser::Row(int n, std::string_view row) {
    SpriteFrame& frame = sheet_.frames.back();
    // Counts bytes, so a character outside ASCII takes more than one place and may fail here
    // before it is looked up.
    if (static_cast<int>(row.size()) != sheet_.width) {
        return Fail(n, "row has " + std::to_string(row.size()) + " characters, expected " +
                           std::to_string(sheet_.width));
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        const auto u = static_cast<unsigned char>(row[i]);
        // The bound is tested first, since defined_ has only 128 slots.
        if (u >= 128 || !defined_[u]) {
            return Fail(n, "unknown palette character " + Shown(row[i]) + " in column " +
                               std::to_string(i + 1) + " of frame " + Quoted(frame.name));
        }
        // Appending row after row gives the order At expects: in a sheet 16 wide, column 3 of the
        // second row is value 1 * 16 + 3 = 19.
        frame.rgba.push_back(colour_[u]);
    }
    ++rowsRead_;
    return true;
}

bool Parser::Finish(int lastLine) {
    if (!FrameComplete(lastLine, true)) return false;
    if (!sizeLine_) return Fail(lastLine, "missing 'size WIDTH HEIGHT'");
    if (sheet_.frames.empty()) return Fail(lastLine, "no frames: add 'frame NAME' and its rows");
    const SpriteBorder& b = sheet_.border;
    if (b.left + b.right > sheet_.width || b.top + b.bottom > sheet_.height)
        return Fail(borderLine_, "border is wider or taller than the frame");
    // pivotLine_ tells an explicit "pivot 0 0" from none at all. The default waits until now
    // because size may come after other statements; a side of 15 gives 7.5.
    if (!pivotLine_) {
        sheet_.pivotX = static_cast<float>(sheet_.width) / 2;
        sheet_.pivotY = static_cast<float>(sheet_.height) / 2;
    }
    return true;
}

}  // namespace

// The pointer goes into `frames`, so it is invalid once that vector reallocates or the sheet is
// destroyed.
const SpriteFrame* SpriteSheet::Find(std::string_view name) const {
    for (const SpriteFrame& f : frames)
        if (f.name == name) return &f;
    return nullptr;
}

std::vector<const SpriteFrame*> SpriteSheet::Animation(std::string_view prefix) const {
    std::vector<const SpriteFrame*> out;
    for (const SpriteFrame& f : frames) {
        const std::string_view name = f.name;
        // Something must follow the prefix: for "run", the frame "run" is skipped, "run1" and
        // "run12" are taken, and "runner1" fails the digit test below.
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        bool digits = true;
        for (char c : name.substr(prefix.size())) digits = digits && c >= '0' && c <= '9';
        if (digits) out.push_back(&f);
    }
    return out;
}

std::optional<SpriteSheet> ParseSpriteText(std::string_view text, std::string* error) {
    Parser parser;
    return parser.Run(text, error);
}

// Both parts are views into `name`, which must outlive them. Only the first '#' splits: "coin#a#b"
// gives the frame "a#b".
SpriteName SplitSpriteName(std::string_view name) {
    const std::size_t hash = name.find('#');
    if (hash == std::string_view::npos) return {name, {}};
    return {name.substr(0, hash), name.substr(hash + 1)};
}

}  // namespace engine
