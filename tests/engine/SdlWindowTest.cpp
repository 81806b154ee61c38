// The windowed game under SDL's offscreen driver: it opens a scene, runs the frames asked for,
// writes a PNG of the last frame and the player's input as a replay, says on screen when it
// cannot save, and turns bad options into exit code 2.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/backend/headless/Replay.h"
#include "engine/backend/sdl/SavingNotice.h"
#include "engine/backend/sdl/TextRenderer.h"
#include "engine/backend/sdl/Window.h"
#include "tests/engine/DataTestSupport.h"

namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The software renderer: a GPU driver behind the offscreen window would bring its own
        // leaks into the sanitizer's report.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        o_.scene = "Demo";
        o_.frames = 3;
        o_.dataDir = (dir_.Path() / "data").string();
    }
    // Runs the window with the software renderer's leaks looked away from (see below).
    static int Run(const engine::RunOptions& o) {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler outsideLibraries;
#endif
        return engine::RunWindowed(o);
    }

    // The screenshot's pixel at (x, y); the file must exist.
    static SDL_Color Pixel(const std::string& file, int x, int y) {
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (!raw) return SDL_Color{0, 0, 0, 0};
        SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        SDL_Color c{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(shot);
        return c;
    }

    datatest::TempFolder dir_;
    datatest::QuietLog quiet_;
    engine::RunOptions o_;
};

TEST_F(SdlWindowTest, DemoSceneRunsAndLeavesAScreenshotAndARecording) {
    o_.screenshot = (dir_.Path() / "shot.png").string();
    o_.record = (dir_.Path() / "run.replay").string();
    o_.width = 640;
    o_.height = 360;
    {
#if defined(__SANITIZE_ADDRESS__)
        // The video driver's own libraries keep allocations that outlive SDL_Quit; they are
        // not ours to free, so the leak check looks away while the window is up.
        __lsan::ScopedDisabler outsideLibraries;
#endif
        ASSERT_EQ(engine::RunWindowed(o_), 0);
    }

    SDL_Surface* raw = IMG_Load(o_.screenshot.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 640);
    EXPECT_EQ(shot->h, 360);
    auto at = [&](int x, int y) {
        const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    };
    // Earth along the bottom, open sky high in the middle.
    SDL_Color ground = at(320, 350), sky = at(320, 140);
    EXPECT_GT(ground.r, ground.b);
    EXPECT_GT(sky.b, sky.r);
    SDL_FreeSurface(shot);

    std::string why;
    auto rec = engine::Replay::Load(o_.record, &why);
    ASSERT_TRUE(rec) << why;
    EXPECT_TRUE(rec->lines().empty()) << "nobody touched anything";
}

TEST_F(SdlWindowTest, BadInputExitsWithCodeTwo) {
    engine::RunOptions noScene = o_;
    noScene.scene = "NoSuchScene";
    EXPECT_EQ(engine::RunWindowed(noScene), 2);
    engine::RunOptions badReplay = o_;
    datatest::WriteText(dir_.Path() / "bad.replay", "0 wiggle 3\n");
    badReplay.replay = (dir_.Path() / "bad.replay").string();
    EXPECT_EQ(engine::RunWindowed(badReplay), 2);
}

TEST_F(SdlWindowTest, OutputsThatCannotBeWrittenExitWithCodeTwoBeforeTheWindowOpens) {
    datatest::WriteText(dir_.Path() / "afile", "x");
    const std::string missing = (dir_.Path() / "missing" / "out").string();
    const std::string underFile = (dir_.Path() / "afile" / "out").string();
    const std::string folder = dir_.Path().string();
    struct Case {
        const char* what;
        std::string engine::RunOptions::*option;
        std::string file;
    };
    const Case cases[] = {
        {"a recording into a missing folder", &engine::RunOptions::record, missing},
        {"a recording under a file", &engine::RunOptions::record, underFile},
        {"a screenshot into a missing folder", &engine::RunOptions::screenshot, missing},
        {"a screenshot under a file", &engine::RunOptions::screenshot, underFile},
        {"a screenshot that names a folder", &engine::RunOptions::screenshot, folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RunOptions o = o_;
        o.*c.option = c.file;
        EXPECT_EQ(engine::RunWindowed(o), 2);
        EXPECT_FALSE(engine::OutputProblem(c.file).empty());
    }
    EXPECT_TRUE(engine::OutputProblem((dir_.Path() / "fine.png").string()).empty());
}

TEST_F(SdlWindowTest, ADataFolderThatCannotBeMadeIsSaidOnScreenAndNothingIsWrittenBesideIt) {
    // A data folder under a plain file cannot be made. The band of the notice sits in the upper
    // middle: dark where the Demo scene's sky is otherwise, just inside its left end.
    datatest::WriteText(dir_.Path() / "afile", "x");
    o_.width = 640;
    o_.height = 360;
    o_.screenshot = (dir_.Path() / "plain.png").string();
    ASSERT_EQ(Run(o_), 0);
    const SDL_Color sky = Pixel(o_.screenshot, 125, 9);
    EXPECT_GT(sky.b, sky.r + 40);

    std::error_code ec;
    std::filesystem::remove("trapline.log", ec);
    o_.dataDir = (dir_.Path() / "afile" / "sub").string();
    o_.screenshot = (dir_.Path() / "unsaved.png").string();
    ASSERT_EQ(Run(o_), 0);
    const SDL_Color band = Pixel(o_.screenshot, 125, 9);
    EXPECT_LT(band.r, 60);
    EXPECT_LT(band.b, 70);
    EXPECT_FALSE(std::filesystem::exists("trapline.log")) << "the log went beside the data folder";
}

TEST(SavingNoticeTest, ShowsForItsFramesThenIsGoneAndNeverWhenSaving) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 360, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(r, nullptr);
    {
        engine::TextRenderer text(r);
        engine::SavingNotice saving(false);
        EXPECT_FALSE(saving.showing());
        engine::SavingNotice notice(true);
        // The red channel at (x, y) after a frame: the band is dark over the light clear colour.
        auto pixelAfterFrame = [&](int x, int y) {
            SDL_SetRenderDrawColor(r, 250, 250, 250, 255);
            SDL_RenderClear(r);
            notice.Draw(r, text);
            SDL_RenderFlush(r);
            return static_cast<const Uint8*>(surface->pixels)[y * surface->pitch + x * 4];
        };
        auto bandPixel = [&] { return pixelAfterFrame(320, 9); };
        EXPECT_LT(bandPixel(), 60);
        // The band is as wide as its line: the top corners, where a screen keeps its buttons,
        // stay clear of it.
        EXPECT_EQ(pixelAfterFrame(84, 9), 250);
        EXPECT_EQ(pixelAfterFrame(560, 9), 250);
        for (long i = 3; i < engine::SavingNotice::kFramesShown; ++i) {
            ASSERT_TRUE(notice.showing());
            bandPixel();
        }
        EXPECT_FALSE(notice.showing());
        EXPECT_EQ(bandPixel(), 250);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace
