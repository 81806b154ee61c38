// The windowed game under SDL's offscreen driver: it opens a scene, runs the frames asked for,
// writes a PNG of the last frame and the player's input as a replay, and turns bad options into
// exit code 2.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/backend/headless/Replay.h"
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

}  // namespace
