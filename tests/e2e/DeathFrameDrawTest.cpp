// The frame a death shows the failure panel on, drawn by the SDL renderer over chapter one (the
// walk off the start floor into the first pit): the panel's texts were rendered ahead, while
// the chapter played, so that frame renders none of them, and it shows them all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/StillFrame.h"
#include "engine/backend/sdl/TextRenderer.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "engine/backend/headless/Replay.h"
#include "game/GameTypes.h"
#include "game/progress/ProgressKeys.h"
#include "tests/engine/DataTestSupport.h"
#include "tests/support/HostConfig.h"

namespace {

// Each test parameter is a window height. The fixture supplies a temporary data folder and an
// offscreen SDL video subsystem; the test then steps the engine frame by frame, draws each frame,
// and compares the text renderer's count around the draw on the first frame the engine reports a
// held still.
class DeathFrameDrawTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        // Must come before SDL_InitSubSystem, because SDL picks its video driver during
        // initialization.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    datatest::TempFolder data_;
    datatest::QuietLog quiet_;
};

TEST_P(DeathFrameDrawTest, ThePanelsTextsAreRenderedBeforeTheFrameItAppearsOn) {
    // Integer 16:9 width: 540 gives 960 and 1080 gives 1920, both exact.
    const int h = GetParam(), w = h * 16 / 9;
    engine::EngineConfig cfg = testhost::Config(data_.Path());
    cfg.headless = false;
    engine::Engine e(cfg);
    testhost::DropCarriedPlayer(e);
    e.prefs().SetInt(game::keys::kLevelNum, 1);
    e.prefs().SetInt(game::keys::kLevelMaxNum, 1);
    e.LoadSceneNow("SceneOne");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        // The inner block destroys these two wrappers before SDL_DestroyRenderer frees the
        // renderer they were built on.
        engine::Renderer renderer(sdl);
        engine::StillFrame still(sdl);
        still.Attach(renderer, e);
        e.input().SetScreenSize(w, h);
        renderer.PrepareCover();
        std::string error;
        // The stick is pushed right at frame 0 and no later line releases it.
        std::optional<engine::Replay> walk = engine::Replay::Parse("0 joystick 1 0\n", &error);  // off the start floor
        ASSERT_TRUE(walk) << error;
        bool died = false;
        // At 1/60 s a step, 600 frames allow ten seconds of game time to reach the pit.
        for (int f = 0; f < 600 && !died; ++f) {
            walk->Apply(e, f);
            e.Frame(1.f / 60);
            // Sampled after the engine step and before the draw, so the comparison sees only texts
            // rendered by this frame's Draw. Earlier frames may render as many as they need.
            const long rendered = renderer.text().renderedCount();
            renderer.Draw(e);
            if (!e.stillHeld()) continue;
            died = true;
            EXPECT_EQ(renderer.text().renderedCount(), rendered)
                << "the frame the failure panel appears on rendered texts it could have rendered ahead, at " << w << "x" << h;
            engine::GameObject* title = e.FindByPath("UILose/Panel/Title");
            ASSERT_NE(title, nullptr);
            EXPECT_TRUE(title->activeInHierarchy());
        }
        EXPECT_TRUE(died) << "the walk right never reached the pit";
        still.Detach();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    testhost::DropCarriedPlayer(e);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeathFrameDrawTest, ::testing::Values(540, 1080));

}  // namespace
