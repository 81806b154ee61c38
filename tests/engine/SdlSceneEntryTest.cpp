// A new scene comes on screen the way the window brings it: the frame that builds it ends its
// pass, its first frame runs alone, then with game time held its pictures, texts and static
// pieces are made in slices and it is drawn once unseen; the frame first shown makes nothing.
// A scene asked for again on the way starts the entry over; a scene that cannot be built leaves
// the one on screen, saying why as it always did.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/backend/sdl/GameClock.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/SceneEntry.h"
#include "engine/backend/sdl/TextRenderer.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

bool HaveFont() { return std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }

// A scene of a static tile layer, a sprite of its own colour and two labels.
std::string SceneText(const char* colour) {
    return std::string(R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "background": "#000000"}]},
      {"name": "Ground", "position": [-6, -4, 0],
       "components": [{"type": "Tilemap", "rows": ["GGGGGGGGGGGG"], "tiles": {"G": "sprites/green"}}]},
      {"name": "Gem", "components": [{"type": "SpriteRenderer", "sprite": "sprites/)") +
           colour + R"("}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Title", "components": [{"type": "UIRect", "anchor": [0.5, 1], "offset": [0, -40], "size": [400, 60]},
                                         {"type": "Text", "text": "Chapter )" +
           colour + R"(", "fontSize": 30}]},
        {"name": "Hint", "components": [{"type": "UIRect", "anchor": [0.5, 0], "offset": [0, 40], "size": [400, 60]},
                                        {"type": "Text", "text": "Mind the )" +
           colour + R"( block", "fontSize": 20}]}]}
    ]})";
}

class SdlSceneEntryTest : public enginetest::EngineTest {
protected:
    std::filesystem::path ContentDir() const override { return content_.Path(); }

    void SetUp() override {
        const auto dir = content_.Path();
        std::filesystem::create_directories(dir / "sprites");
        std::filesystem::create_directories(dir / "scenes");
        auto flat = [](const char* colour) {
            return std::string("size 2 2\nppu 2\npalette\n  x ") + colour + "\n  o #ffffff\nframe a\n  xx\n  xx\nframe b\n  xo\n  ox\n";
        };
        datatest::WriteText(dir / "sprites/red.sprite", flat("#ff0000"));
        datatest::WriteText(dir / "sprites/blue.sprite", flat("#0000ff"));
        datatest::WriteText(dir / "sprites/green.sprite", flat("#00ff00"));
        datatest::WriteText(dir / "project.json", R"({"layers": ["Default"]})");
        datatest::WriteText(dir / "scenes/Red.json", SceneText("red"));
        datatest::WriteText(dir / "scenes/Blue.json", SceneText("blue"));
        datatest::WriteText(dir / "scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "NoSuchType"}]}]})");
        engine::SpriteStore::Get().Clear();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        EngineTest::SetUp();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr) << SDL_GetError();
        renderer_ = std::make_unique<engine::Renderer>(sdl_);
        E().input().SetScreenSize(320, 180);
    }
    void TearDown() override {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
        EngineTest::TearDown();
        engine::SpriteStore::Get().Clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // What drawing has made so far: sprite pictures, texts, stretched copies.
    size_t Made() const { return renderer_->textureCount() + renderer_->text().cachedCount() + renderer_->stretchedCount(); }
    uint32_t Pixel(int x, int y) const {
        return *reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4);
    }
    bool TargetIs(uint32_t value) const {
        for (int y = 0; y < surface_->h; ++y)
            for (int x = 0; x < surface_->w; ++x)
                if (Pixel(x, y) != value) return false;
        return true;
    }

    // One pass of the window's loop: at most `frames` game frames unless the entry ends the pass
    // early or holds game time, then the entry's part. Returns whether the pass may present.
    bool Pass(engine::SceneEntry& entry, int frames = 1) {
        if (!entry.Holding(E()))
            for (int i = 0; i < frames; ++i) {
                E().Frame(1.f / 60);
                ++framesRun_;
                if (entry.AfterFrame(E())) break;
            }
        return entry.Work(E(), *renderer_);
    }
    // Passes until one may present (at most `limit`), counting them.
    int PassesUntilShown(engine::SceneEntry& entry, int limit = 50) {
        for (int n = 1; n <= limit; ++n)
            if (Pass(entry)) return n;
        return -1;
    }

    datatest::TempFolder content_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<engine::Renderer> renderer_;
    long framesRun_ = 0;
};

TEST_F(SdlSceneEntryTest, TheFirstShownFrameOfANewSceneMakesNothingAndNoGameTimePassesWhileItIsMade) {
    if (!HaveFont()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    E().LoadSceneNow("Red");
    engine::SceneEntry entry(E());
    ASSERT_GT(PassesUntilShown(entry), 0);
    renderer_->Draw(E());
    EXPECT_NE(TargetIs(0), true);

    // A frame asks for the next scene: that frame ends the pass and nothing is presented.
    E().LoadScene("Blue");
    EXPECT_FALSE(Pass(entry, 4));
    EXPECT_EQ(E().SceneName(), "Blue");
    EXPECT_EQ(entry.stage(), engine::SceneEntry::Stage::Built);
    const long framesAtLoad = framesRun_;
    const size_t before = Made();
    // The making draws nothing on the target: the old frame stays up.
    SDL_SetRenderDrawColor(sdl_, 9, 9, 9, 255);
    SDL_RenderClear(sdl_);
    SDL_RenderFlush(sdl_);
    const uint32_t grey = Pixel(0, 0);
    // Its first frame runs alone, then no frame runs until it is shown.
    double timeAfterFirst = -1;
    for (int pass = 0; !Pass(entry, 4); ++pass) {
        ASSERT_LT(pass, 50);
        if (pass == 0) {
            EXPECT_EQ(framesRun_, framesAtLoad + 1);
            timeAfterFirst = E().time().time;
        }
        const auto stage = entry.stage();
        if (stage == engine::SceneEntry::Stage::Making || stage == engine::SceneEntry::Stage::Rehearsing) {
            EXPECT_TRUE(TargetIs(grey)) << "a pass of making drew on the screen";
        }
    }
    EXPECT_EQ(framesRun_, framesAtLoad + 1) << "a game frame ran while the scene was made ready";
    EXPECT_EQ(E().time().time, timeAfterFirst);
    EXPECT_GT(Made(), before) << "the new scene's pictures and texts were made ahead";

    const size_t ready = Made();
    renderer_->Draw(E());
    EXPECT_EQ(Made(), ready) << "the first frame shown made pictures or texts of its own";
    // The frames run again from the next pass.
    EXPECT_TRUE(Pass(entry));
    EXPECT_EQ(framesRun_, framesAtLoad + 2);
}

TEST_F(SdlSceneEntryTest, ShortSlicesEachMakeSomethingAndEndUpWithWhatAFrameWouldMake) {
    if (!HaveFont()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    E().LoadSceneNow("Red");
    E().Frame(1.f / 60);
    int slices = 1;
    size_t last = Made();
    while (!renderer_->Prepare(E(), 0)) {
        ASSERT_GT(Made() + static_cast<size_t>(slices), last) << "a slice made nothing";
        last = Made();
        ++slices;
        ASSERT_LT(slices, 40);
    }
    EXPECT_GT(slices, 3) << "slices of no time still make everything at once";
    EXPECT_TRUE(renderer_->Prepare(E(), 0)) << "nothing is left to make";
    const size_t ready = Made();
    renderer_->Draw(E());
    EXPECT_EQ(Made(), ready);

    // The frame drawn after making looks as one drawn straight away.
    SDL_RenderFlush(sdl_);
    std::vector<uint32_t> prepared(static_cast<const uint32_t*>(surface_->pixels),
                                   static_cast<const uint32_t*>(surface_->pixels) + surface_->w * surface_->h);
    renderer_ = std::make_unique<engine::Renderer>(sdl_);
    renderer_->Draw(E());
    SDL_RenderFlush(sdl_);
    std::vector<uint32_t> straight(static_cast<const uint32_t*>(surface_->pixels),
                                   static_cast<const uint32_t*>(surface_->pixels) + surface_->w * surface_->h);
    EXPECT_TRUE(prepared == straight);
}

TEST_F(SdlSceneEntryTest, ASceneAskedForOnTheWayStartsTheEntryOver) {
    E().LoadSceneNow("Red");
    engine::SceneEntry entry(E());
    ASSERT_GT(PassesUntilShown(entry), 0);
    E().LoadScene("Blue");
    EXPECT_FALSE(Pass(entry));
    // Blue's first frame asks for Red again.
    E().LoadScene("Red");
    EXPECT_FALSE(Pass(entry));
    EXPECT_EQ(E().SceneName(), "Red");
    EXPECT_EQ(entry.stage(), engine::SceneEntry::Stage::Built) << "the entry starts over with the newer scene";
    const long atLoad = framesRun_;
    ASSERT_GT(PassesUntilShown(entry), 0);
    EXPECT_EQ(framesRun_, atLoad + 1);
    const size_t ready = Made();
    renderer_->Draw(E());
    EXPECT_EQ(Made(), ready);
}

TEST_F(SdlSceneEntryTest, ASceneThatCannotBeBuiltLeavesTheSceneShownAndSaysWhy) {
    E().LoadSceneNow("Red");
    engine::SceneEntry entry(E());
    ASSERT_GT(PassesUntilShown(entry), 0);
    for (const char* name : {"Missing", "Broken"}) {
        engine::LogCapture log;
        E().LoadScene(name);
        const bool shown = Pass(entry);
        bool said = false;
        for (const auto& l : log.Lines()) said = said || l.find("Cannot load scene: ") != std::string::npos;
        EXPECT_TRUE(said) << name;
        EXPECT_EQ(E().SceneName(), name == std::string("Missing") ? "Red" : "Broken") << name;
        if (name == std::string("Missing")) {
            EXPECT_TRUE(shown) << "nothing new to enter: the pass presents as usual";
            EXPECT_EQ(entry.stage(), engine::SceneEntry::Stage::Shown);
        }
    }
}

TEST_F(SdlSceneEntryTest, AFrameThatEndsItsTickDropsTheTimeNotYetRun) {
    E().LoadSceneNow("Red");
    engine::GameClock clock(engine::GameClock::Mode::Fixed);
    clock.Tick(E(), 0, true);
    EXPECT_EQ(clock.Tick(E(), 3.5 / 60, true, -1, {}, [&](long) { clock.EndTick(); }), 1);
    // Less than a frame's time later nothing is due: the rest of the earlier time is gone.
    EXPECT_EQ(clock.Tick(E(), 4.0 / 60, true), 0);
    EXPECT_EQ(clock.Tick(E(), 5.01 / 60, true), 1);
    // Without it, the time due is caught up.
    EXPECT_EQ(clock.Tick(E(), 8.02 / 60, true), 3);
}

}  // namespace
