// Every sheet in content/sprites parses, and each of its frames shows something.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/media/SpriteText.h"

#ifndef TRAPLINE_CONTENT_DIR
#error "TRAPLINE_CONTENT_DIR must be defined (the top-level CMakeLists.txt defines it)"
#endif

namespace {

namespace fs = std::filesystem;

// The compile-time content path is fixed when the test is built, so both tests read the same
// folder whatever directory they are run from.
const fs::path kSprites = fs::path(TRAPLINE_CONTENT_DIR) / "sprites";

// Lists the sheets lying directly in the folder; subfolders are not searched.
std::vector<fs::path> SpriteFiles() {
    std::vector<fs::path> files;
    // directory_iterator throws on a missing folder. Returning an empty list instead lets the
    // caller's non-empty assertion fail with the path in its message.
    if (!fs::is_directory(kSprites)) return files;
    for (const auto& e : fs::directory_iterator(kSprites))
        if (e.is_regular_file() && e.path().extension() == ".sprite") files.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps the order of checks and failures
    // the same on every machine.
    std::sort(files.begin(), files.end());
    return files;
}

// Returns the file's bytes unchanged, binary mode preventing newline translation. A file that
// cannot be opened yields an empty string rather than an error, so the failure has to surface in
// the checks on the parsed result.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ContentSprites, EverySheetParsesAndEveryFrameShowsSomething) {
    const auto files = SpriteFiles();
    // Without this, an empty or missing folder would pass, since the loop below would have nothing
    // to check.
    ASSERT_FALSE(files.empty()) << "no .sprite files in " << kSprites;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::string error;
        const auto sheet = engine::ParseSpriteText(Read(file), &error);
        // An assertion, because the sheet is dereferenced next; the first sheet that fails to
        // parse ends the test. The per-frame checks are expectations, so one run reports every bad
        // frame of a sheet.
        ASSERT_TRUE(sheet.has_value()) << file << ": " << error;
        ASSERT_FALSE(sheet->frames.empty());
        for (const engine::SpriteFrame& f : sheet->frames) {
            EXPECT_GT(f.width * f.height, 0) << f.name;
            // Alpha is the lowest byte of a pixel: 0xff000000 counts as invisible, 0x000000ff as
            // visible. One pixel with non-zero alpha is enough, and a frame with no pixels fails.
            const bool anyVisible =
                std::any_of(f.rgba.begin(), f.rgba.end(), [](uint32_t c) { return (c & 0xffu) != 0; });
            EXPECT_TRUE(anyVisible) << "frame " << f.name << " is fully transparent";
        }
    }
}

// Names the game refers to ("sprites/NAME#frame") must stay; a rename breaks scenes.
TEST(ContentSprites, SheetsTheGameNamesExist) {
    // Each entry pairs a file name without its extension with the frames it must hold. The check
    // runs one way: extra sheets or frames in the content pass.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"player", {"idle1", "idle2", "run1", "run2", "run3", "run4", "jump", "fall", "die", "hit"}},
        {"ground", {"grass", "dirt"}},
        {"blocks", {"brick", "bonus1", "used", "stone"}},
        {"board", {"board"}},
        {"coin", {"spin1", "spin2", "spin3", "spin4"}},
        {"flag", {"wave1", "wave2"}},
        {"mushroom", {"red", "green"}},
        {"house", {"shop"}},
        {"thorns", {"thorns"}},
        {"spikeblock", {"spikeblock"}},
        {"sign", {"sign"}},
        {"sign_four", {"sign"}},
        {"slime", {"walk1", "walk2"}},
        {"snake", {"walk1", "walk2"}},
        {"pig", {"walk1", "walk2"}},
        {"skull", {"walk1", "walk2"}},
        {"dog", {"walk1", "walk2"}},
        {"spikepig", {"walk1", "walk2"}},
        {"spikedog", {"walk1", "walk2"}},
        {"beetle", {"walk1", "walk2"}},
        {"fire", {"bolt1", "bolt2", "drop1", "drop2", "flame1", "flame2", "ball1", "ball2"}},
        {"cannon", {"cannon"}},
        {"shell", {"shell"}},
        {"knife", {"knife"}},
        {"bee", {"fly1", "fly2"}},
        {"shooter", {"fly1", "fly2"}},
        {"missile", {"missile1", "missile2"}},
        {"yun", {"calm", "thorny"}},
        {"dust", {"puff1", "puff2", "puff3"}},
        {"poof", {"poof1", "poof2", "poof3"}},
        {"sky", {"sky"}},
        {"hills", {"hills"}},
        {"clouds", {"big", "small"}},
        {"ui_joystick_base", {"base"}},
        {"ui_joystick_knob", {"knob"}},
        {"ui_jump", {"up", "down"}},
        {"ui_panel", {"panel"}},
        {"ui_button", {"up", "down"}},
        {"ui_chapter", {"plain", "selected"}},
        {"ui_icons", {"lock", "coin", "skull", "pause", "close"}},
    };
    for (const auto& [name, frames] : expected) {
        SCOPED_TRACE(name);
        const fs::path file = kSprites / (name + ".sprite");
        ASSERT_TRUE(fs::exists(file)) << file;
        const auto sheet = engine::ParseSpriteText(Read(file));
        ASSERT_TRUE(sheet.has_value());
        for (const std::string& frame : frames)
            EXPECT_NE(sheet->Find(frame), nullptr) << name << "#" << frame;
    }
}

}  // namespace
