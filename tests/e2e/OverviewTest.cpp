// `trapline --overview SCENE FILE.png`: the whole world of a chapter in one picture, hidden
// objects and deadly lines outlined; bad arguments exit 2 with a message.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <sstream>

#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;

int RunOverview(const std::string& args, const fs::path& err) {
    std::ostringstream cmd;
    cmd << '"' << TRAPLINE_BINARY << "\" " << args << " >/dev/null 2>\"" << err.string() << '"';
    int status = std::system(cmd.str().c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How many pixels of the picture have exactly this colour.
int Count(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    int n = 0;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            auto* p = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            n += p[0] == r && p[1] == g && p[2] == b;
        }
    SDL_FreeSurface(rgba);
    return n;
}

TEST(Overview, DrawsTheWholeChapterWithHiddenObjectsAndDeathLinesOutlined) {
    datatest::TempFolder work;
    fs::path png = work.Path() / "three.png";
    ASSERT_EQ(RunOverview("--overview SceneThree \"" + png.string() + "\"", work.Path() / "err"), 0)
        << datatest::ReadText(work.Path() / "err");
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    // The tower's walls stand at x -17 and 16 (one unit wide), its floor at y -6.52: with a unit
    // of margin all round at 16 pixels a unit, 36 units wide.
    EXPECT_EQ(s->w, 36 * 16);
    EXPECT_GT(s->h, 30 * 16);
    EXPECT_GT(Count(s, 255, 0, 255), 0) << "the goal flag in the switched-off third map is outlined";
    EXPECT_GT(Count(s, 255, 40, 40), 0) << "the pit's DeathLine is outlined";
    SDL_FreeSurface(s);
}

TEST(Overview, BadArgumentsExitTwoWithAMessage) {
    datatest::TempFolder work;
    const fs::path err = work.Path() / "err";
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"--overview SceneOne", "--overview needs a scene and a picture file"},
        {"--overview SceneOne picture.jpg", "ends in .png"},
        {"--overview NoSuchScene \"" + (work.Path() / "x.png").string() + "\"", "no scene named \"NoSuchScene\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunOverview(c.args, err), 2) << c.args;
        EXPECT_NE(datatest::ReadText(err).find(c.message), std::string::npos) << datatest::ReadText(err);
    }
    EXPECT_FALSE(fs::exists(work.Path() / "x.png"));
}

}  // namespace
