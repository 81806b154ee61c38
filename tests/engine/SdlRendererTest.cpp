// The SDL renderer draws a scene into a plain surface: sprites where their objects are, in
// sorting order (then scene order), mirrored by a negative scale or flipX, hidden groups left
// out; a half-turned camera; tiles with and without pictures; UI images (nine-sliced, pressed),
// and texts that grow with their element's scale.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/StillFrame.h"
#include "engine/backend/sdl/TextRenderer.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "engine/media/Tilemap.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

// Tiny sheets with flat colours, so a pixel tells which sprite covers it.
void WriteFixtureContent(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "sprites");
    auto flat = [](const char* colour) {
        return std::string("size 2 2\nppu 2\npalette\n  x ") + colour + "\nframe a\n  xx\n  xx\n";
    };
    datatest::WriteText(dir / "sprites/red.sprite", flat("#ff0000"));
    datatest::WriteText(dir / "sprites/blue.sprite", flat("#0000ff"));
    // Left half red, right half green: shows which way it faces.
    datatest::WriteText(dir / "sprites/arrow.sprite", "size 2 2\nppu 2\npalette\n  r #ff0000\n  g #00ff00\nframe a\n  rg\n  rg\n");
    // A colour per quarter: shows a flip either way. Its top-right quarter is see-through.
    datatest::WriteText(dir / "sprites/quad.sprite",
                        "size 2 2\nppu 2\npalette\n  r #ff0000\n  g #00ff0080\n  b #0000ff\n  w #ffffff\nframe a\n  rg\n  bw\n");
    // A button: red when up, blue when down.
    datatest::WriteText(dir / "sprites/btn.sprite",
                        "size 2 2\npalette\n  r #ff0000\n  b #0000ff\nframe up\n  rr\n  rr\nframe down\n  bb\n  bb\n");
    // Nine-slice: red corners, green edges, a blue middle.
    datatest::WriteText(dir / "sprites/frame.sprite",
                        "size 3 3\nborder 1 1 1 1\npalette\n  r #ff0000\n  g #00ff00\n  b #0000ff\nframe a\n"
                        "  rgr\n  gbg\n  rgr\n");
    datatest::WriteText(dir / "project.json", R"({"layers": ["Default", "Ground"]})");
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }
const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

class SdlRendererTest : public enginetest::EngineTest {
protected:
    std::filesystem::path ContentDir() const override { return content_.Path(); }

    void SetUp() override {
        WriteFixtureContent(content_.Path());
        engine::SpriteStore::Get().Clear();  // sheets are cached by name across engines
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        EngineTest::SetUp();
    }
    void TearDown() override {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
        EngineTest::TearDown();
        engine::SpriteStore::Get().Clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A w x h target; with a camera of size 5 at the origin and h = 100, one unit is 10 pixels
    // and the world point (x, y) is the pixel (w/2 + 10x, 50 - 10y).
    void Target(int w, int h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr) << SDL_GetError();
        renderer_ = std::make_unique<engine::Renderer>(sdl_);
        E().input().SetScreenSize(w, h);
    }
    void Draw() {
        renderer_->Draw(E());
        SDL_RenderPresent(sdl_);
    }
    // The top left 200 x 100 pixels, row by row, to compare two drawings whole.
    std::vector<Rgb> Pixels() const {
        std::vector<Rgb> all;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) all.push_back(At(x, y));
        return all;
    }
    Rgb At(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // The width of the run of pixels unlike the background on row y.
    int InkWidth(int y, Rgb background) const {
        int first = -1, last = -1;
        for (int x = 0; x < surface_->w; ++x)
            if (!(At(x, y) == background)) {
                if (first < 0) first = x;
                last = x;
            }
        return first < 0 ? 0 : last - first + 1;
    }

    datatest::TempFolder content_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<engine::Renderer> renderer_;
};

const char* kCamera = R"({"name": "Main Camera", "position": [0, 0, -10],
                          "components": [{"type": "Camera", "background": "#000000"}]})";

TEST_F(SdlRendererTest, SpritesAtTheirPlaceInOrderMirroredAndHiddenGroupsLeftOut) {
    Target(200, 100);
    Load(std::string("[") + kCamera + R"(,
      {"name": "Left", "position": [-5, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/blue"}]},
      {"name": "Top", "components": [{"type": "SpriteRenderer", "sprite": "sprites/red", "sortingOrder": 2}]},
      {"name": "Under", "components": [{"type": "SpriteRenderer", "sprite": "sprites/blue", "sortingOrder": 1}]},
      {"name": "First", "position": [0, 3, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/blue"}]},
      {"name": "Second", "position": [0, 3, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/red"}]},
      {"name": "Plain", "position": [-5, -3, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/arrow"}]},
      {"name": "Mirrored", "position": [5, 3, 0], "scale": [-1, 1, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/arrow"}]},
      {"name": "Flipped", "position": [5, -3, 0],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/arrow", "flipX": true}]},
      {"name": "Turned", "position": [-5, 3, 0], "rotation": 45,
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/blue"}]},
      {"name": "Group", "active": false, "children": [
        {"name": "Inside", "position": [5, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/red"}]}]},
      {"name": "Shown", "children": [
        {"name": "Off", "position": [-8, 3, 0], "active": false,
         "components": [{"type": "SpriteRenderer", "sprite": "sprites/red"}]}]}
    ])");
    Draw();
    // A 1x1-unit sprite covers 10x10 pixels around its object.
    EXPECT_EQ(At(50, 50), kBlue);
    EXPECT_EQ(At(44, 50), kBlack);
    EXPECT_EQ(At(56, 50), kBlack);
    EXPECT_EQ(At(100, 50), kRed) << "sorting order beats scene order";
    EXPECT_EQ(At(100, 20), kRed) << "the later object wins a tie";
    EXPECT_EQ(At(47, 80), kRed);
    EXPECT_EQ(At(53, 80), kGreen);
    EXPECT_EQ(At(147, 20), kGreen) << "a negative scale mirrors the sprite";
    EXPECT_EQ(At(153, 20), kRed);
    EXPECT_EQ(At(147, 80), kGreen) << "flipX mirrors the sprite";
    EXPECT_EQ(At(153, 80), kRed);
    EXPECT_EQ(At(50, 14), kBlue) << "a turned sprite reaches past its upright square";
    EXPECT_EQ(At(54, 16), kBlack) << "and leaves that square's corners empty";
    EXPECT_EQ(At(150, 50), kBlack) << "a child of an inactive object is not drawn";
    EXPECT_EQ(At(20, 20), kBlack) << "an inactive child is not drawn";

    // The camera's object moves the view.
    Obj("Main Camera")->transform().SetPosition({-5, 0, -10});
    Draw();
    EXPECT_EQ(At(100, 50), kBlue);
}

TEST_F(SdlRendererTest, AHalfTurnedCameraShowsTheWorldUpsideDownAndMirrored) {
    Target(200, 100);
    Load(R"([{"name": "Main Camera", "position": [0, 0, -10], "rotation": 180,
               "components": [{"type": "Camera", "background": "#000000"}]},
              {"name": "Left", "position": [-5, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/blue"}]},
              {"name": "Arrow", "position": [5, 3, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/arrow"}]}])");
    Draw();
    EXPECT_EQ(At(150, 50), kBlue) << "what is left of the camera shows on the right";
    EXPECT_EQ(At(50, 50), kBlack);
    EXPECT_EQ(At(53, 80), kRed) << "what is up and right shows down and left, facing the other way";
    EXPECT_EQ(At(47, 80), kGreen);
    EXPECT_EQ(At(150, 20), kBlack);

    // Turned back, the world is upright again.
    Obj("Main Camera")->transform().SetRotation(0);
    Draw();
    EXPECT_EQ(At(50, 50), kBlue);
    EXPECT_EQ(At(147, 20), kRed);
    EXPECT_EQ(At(153, 20), kGreen);
}

// Under a half-turned camera every world picture lands where the upright frame, turned about
// the screen's middle, has it, flipped both ways: sprites with their own flips, see-through and
// tinted ones, one cut by the screen's edge, tile layers painted ahead or drawn each frame. The
// UI stays as it is.
TEST_F(SdlRendererTest, AHalfTurnedCameraDrawsTheUprightFrameTurnedAndLeavesTheUi) {
    // The world's bottom-left and top-right quarters of the screen are empty; the UI image sits
    // in the bottom-left one.
    const std::string world = R"(
      {"name": "Tiles", "position": [-3, -4, 0],
       "components": [{"type": "Tilemap", "rows": ["QA", "AQ"], "tiles": {"Q": "sprites/quad", "A": "sprites/arrow"}}]},
      {"name": "Plain", "position": [2, 1, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad"}]},
      {"name": "FlipX", "position": [4, 1, 0],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad", "flipX": true, "sortingOrder": 1}]},
      {"name": "Down", "position": [2, -3, 0], "scale": [1, -1, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad"}]},
      {"name": "Both", "position": [4, -3, 0], "scale": [-2, -1, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/arrow"}]},
      {"name": "Tinted", "position": [2.5, 1.5, 0],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad", "color": "#80ff8080", "sortingOrder": 2}]},
      {"name": "Faded", "position": [-2, 3, 0],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad", "color": "#ffffff80"}]},
      {"name": "AtTheEdge", "position": [9.8, -1, 0], "scale": [2, 2, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Badge", "components": [
          {"type": "UIRect", "anchor": [0, 0], "offset": [60, 60], "size": [60, 60]},
          {"type": "Image", "sprite": "sprites/quad"}]}]}
    ])";
    struct Case {
        const char* name;
        std::string before;  // what comes before the tiles in the drawing order
    } cases[] = {
        {"tiles painted ahead", ""},
        {"tiles drawn each frame, over a sprite",
         R"({"name": "Under", "position": [-8, 0, 0],
             "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad", "sortingOrder": -1}]},)"},
    };
    const int w = 800, h = 400;  // 40 pixels a unit
    Target(w, h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(std::string("[") + kCamera + "," + c.before + world, c.name);
        Draw();
        std::vector<Rgb> upright;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) upright.push_back(At(x, y));
        ASSERT_FALSE(At(60, 340) == kBlack) << "the UI image is drawn";
        const Rgb faded = At(310, 70);  // the red quarter of a half-faded sprite, over black
        EXPECT_NEAR(faded.r, 128, 2);
        EXPECT_EQ(faded.g + faded.b, 0);

        Obj("Main Camera")->transform().SetRotation(180);
        Draw();
        const size_t pictures = renderer_->stretchedCount();
        EXPECT_GT(pictures, 0u);
        Draw();
        EXPECT_EQ(renderer_->stretchedCount(), pictures) << "stretched pictures are kept, not made again";
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto inUi = [&](int px, int py) { return px < w / 4 && py >= 3 * h / 4; };
                const int mx = w - 1 - x, my = h - 1 - y;
                const Rgb want = inUi(x, y) ? upright[y * w + x] : inUi(mx, my) ? kBlack : upright[my * w + mx];
                if (At(x, y) == want) continue;
                if (++wrong <= 3) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << At(x, y) << ", not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SdlRendererTest, TilesFromTheirSpritesOrAPlainBlock) {
    Target(200, 100);
    // Bottom-left corner at (-2, -1); the top row is listed first.
    Load(std::string("[") + kCamera + R"(,
      {"name": "Tiles", "position": [-2, -1, 0],
       "components": [{"type": "Tilemap", "rows": ["R.#", "BBB"],
                       "tiles": {"R": "sprites/red", "B": "sprites/blue"}}]}
    ])");
    Draw();
    EXPECT_EQ(At(85, 55), kBlue);   // cell (0, 0): world (-1.5, -0.5)
    EXPECT_EQ(At(105, 55), kBlue);  // cell (2, 0)
    EXPECT_EQ(At(85, 45), kRed);    // cell (0, 1)
    EXPECT_EQ(At(95, 45), kBlack);  // '.' is empty
    Rgb plain = At(105, 45);        // '#' has no sprite: the default block
    EXPECT_FALSE(plain == kBlack);
    EXPECT_FALSE(plain == kBlue);

    // A tile broken by the game disappears.
    ASSERT_TRUE(Obj("Tiles")->GetComponent<engine::Tilemap>()->ClearAt({-1.5f, 0.5f}));
    Draw();
    EXPECT_EQ(At(85, 45), kBlack);
}

TEST_F(SdlRendererTest, UiImagesNineSliceAndPressedButtons) {
    Target(960, 540);  // the reference size: UI pixels are screen pixels
    Load(std::string("[") + kCamera + R"(,
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Plain", "components": [
          {"type": "UIRect", "anchor": [0, 0], "offset": [100, 100], "size": [40, 40]},
          {"type": "Image", "color": "#00ff00"}]},
        {"name": "Frame", "components": [
          {"type": "UIRect", "anchor": [0, 0], "offset": [400, 100], "size": [90, 60]},
          {"type": "Image", "sprite": "sprites/frame"}]},
        {"name": "Button", "components": [
          {"type": "UIRect", "anchor": [0, 0], "offset": [700, 100], "size": [40, 40]},
          {"type": "Image", "sprite": "sprites/btn#up"}, {"type": "Button"}]},
        {"name": "Group", "active": false, "children": [
          {"name": "Cover", "components": [
            {"type": "UIRect", "stretch": true}, {"type": "Image", "color": "#ffffff"}]}]}]}
    ])");
    Draw();
    // Screen y grows downward: a rect centred 100 px above the bottom is centred at row 440.
    EXPECT_EQ(At(100, 440), kGreen);
    EXPECT_EQ(At(79, 440), kBlack);
    // The nine-slice keeps its corners and edges at their size and stretches the middle.
    int left = 400 - 45, top = 440 - 30;
    // Two screen pixels per sprite pixel at this screen height.
    EXPECT_EQ(At(left, top), kRed);
    EXPECT_EQ(At(left + 1, top + 1), kRed);
    EXPECT_EQ(At(left + 3, top), kGreen);
    EXPECT_EQ(At(left, top + 3), kGreen);
    EXPECT_EQ(At(left + 45, top), kGreen);
    EXPECT_EQ(At(left, top + 30), kGreen);
    EXPECT_EQ(At(left + 45, top + 30), kBlue);
    EXPECT_EQ(At(left + 89, top + 59), kRed);
    EXPECT_EQ(At(700, 440), kRed);

    Obj("Canvas/Button")->GetComponent<engine::Button>()->pressed = true;
    Draw();
    EXPECT_EQ(At(700, 440), kBlue) << "a pressed button shows its sheet's down frame";
}

TEST_F(SdlRendererTest, TextGrowsWithItsElementsScale) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Target(960, 540);
    Load(std::string("[") + kCamera + R"(,
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Label", "components": [
          {"type": "UIRect", "anchor": [0.5, 0.5], "size": [600, 200]},
          {"type": "Text", "text": "HHHH", "fontSize": 40, "outline": false}]}]}
    ])");
    Draw();
    int plain = InkWidth(270, kBlack);
    ASSERT_GT(plain, 40);
    Obj("Canvas/Label")->transform().SetLocalScale({2, 2, 1});
    Draw();
    int doubled = InkWidth(270, kBlack);
    EXPECT_NEAR(static_cast<double>(doubled) / plain, 2.0, 0.2);
}

TEST(SdlTextFaces, CjkTextPicksTheCjkFace) {
    struct Case {
        const char* text;
        bool cjk;
    } cases[] = {{"Trapline 12", false}, {"Größe", false}, {"Привет", false}, {"你好", true},
                 {"Score: 分数", true},   {"スコア", true}, {"점수", true},     {"", false}};
    for (const Case& c : cases) EXPECT_EQ(engine::TextRenderer::NeedsCjk(c.text), c.cjk) << c.text;
}

TEST_F(SdlRendererTest, ATileLayerStandsAtItsOriginWholeRowsIncluded) {
    Target(200, 100);
    // The object at (0, 1), the grid's bottom-left corner two units left of it and two below.
    Load(std::string("[") + kCamera + R"(,
      {"name": "Tiles", "position": [0, 1, 0],
       "components": [{"type": "Tilemap", "rows": ["RR", "BB"], "origin": [-2, -2],
                       "tiles": {"R": "sprites/red", "B": "sprites/blue"}}]}
    ])");
    Draw();
    EXPECT_EQ(At(85, 55), kBlue);  // bottom row: world (-1.5, -0.5)
    EXPECT_EQ(At(95, 55), kBlue);
    EXPECT_EQ(At(85, 45), kRed);   // top row: world (-1.5, 0.5)
    EXPECT_EQ(At(85, 35), kBlack);  // above the grid, where the object's own place would put it
    EXPECT_EQ(At(105, 55), kBlack);
}

TEST_F(SdlRendererTest, StillFramesAreNotDrawnAgainAndChangedLayersAre) {
    Target(200, 100);
    Load(std::string("[") + kCamera + R"(,
      {"name": "Ground", "position": [-2, -1, 0],
       "components": [{"type": "Tilemap", "rows": ["RR", "RR"], "tiles": {"R": "sprites/red"}}]},
      {"name": "Gem", "position": [5, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/blue", "sortingOrder": 5}]}
    ])");
    auto drawIfChanged = [&] {
        bool drew = renderer_->DrawIfChanged(E());
        SDL_RenderPresent(sdl_);
        return drew;
    };
    ASSERT_TRUE(drawIfChanged());
    EXPECT_EQ(At(85, 55), kRed);
    EXPECT_EQ(At(150, 50), kBlue);
    E().Frame(1.f / 60);
    EXPECT_FALSE(drawIfChanged()) << "nothing moved";
    renderer_->Invalidate();
    EXPECT_TRUE(drawIfChanged()) << "the target lost its picture";

    // A sprite moves over the still layer.
    Obj("Gem")->transform().SetPosition({-1.5f, -0.5f, 0});
    ASSERT_TRUE(drawIfChanged());
    EXPECT_EQ(At(85, 55), kBlue);
    EXPECT_EQ(At(150, 50), kBlack);
    // The layer itself moves, then goes.
    Obj("Ground")->transform().SetPosition({2, -1, 0});
    ASSERT_TRUE(drawIfChanged());
    EXPECT_EQ(At(125, 55), kRed);
    EXPECT_EQ(At(95, 55), kBlack);
    Obj("Ground")->SetActive(false);
    ASSERT_TRUE(drawIfChanged());
    EXPECT_EQ(At(125, 55), kBlack);
}

// The still: a picture of the world taken when the engine asks for it, drawn dimmed in place of
// the world until released, whatever the world does meanwhile; the UI stays on top, undimmed.
const char* kStillScene = R"(,
      {"name": "Block", "components": [{"type": "SpriteRenderer", "sprite": "sprites/red"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Badge", "components": [{"type": "UIRect", "anchor": [0, 1], "offset": [60, -60], "size": [100, 100]},
                                         {"type": "Image", "sprite": "sprites/blue"}]}]}
    ])";

TEST_F(SdlRendererTest, AHeldStillShowsTheWorldAsItWasDimmed) {
    Target(200, 100);
    Load(std::string("[") + kCamera + kStillScene);
    engine::StillFrame still(sdl_);
    still.Attach(*renderer_, E());
    E().HoldStill(0.5f);
    ASSERT_TRUE(still.taken());
    engine::GameObject* block = Obj("Block");
    block->SetActive(false);  // the world changes after the still was taken
    Draw();
    const Rgb dimmed = At(100, 50);
    EXPECT_NEAR(dimmed.r, 128, 2);
    EXPECT_EQ(dimmed.g, 0);
    EXPECT_EQ(At(30, 50), kBlack);
    EXPECT_EQ(At(5, 5), kBlue) << "the UI is drawn over the still, undimmed";
    EXPECT_FALSE(block->activeSelf());

    E().ReleaseStill();
    Draw();
    EXPECT_EQ(At(100, 50), kBlack);
    // A scene load lets go of a held still too.
    E().HoldStill(0.5f);
    Load(std::string("[") + kCamera + "]");
    EXPECT_FALSE(E().stillHeld());
}

// A stretched see-through UI picture (tinted and faded, whole or a nine-slice's part) is drawn
// from a copy made at its size: it looks as SDL's own stretched blend draws it, at any size and
// tint, and a new size or tint makes a new copy.
TEST_F(SdlRendererTest, StretchedSeeThroughPicturesDrawnFromTheirCopiesLookTheSame) {
    Target(200, 100);
    Load(std::string("[") + kCamera + R"(,
      {"name": "Block", "components": [{"type": "SpriteRenderer", "sprite": "sprites/red", "size": [30, 30]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Arrow", "components": [{"type": "UIRect", "anchor": [0.5, 0.5], "offset": [-40, 0], "size": [101, 77]},
                                         {"type": "Image", "sprite": "sprites/arrow", "color": "#ff8040c0"}]},
        {"name": "Frame", "components": [{"type": "UIRect", "anchor": [0.5, 0.5], "offset": [50, 10], "size": [123, 91]},
                                         {"type": "Image", "sprite": "sprites/frame", "color": "#ffffff99"}]}]}
    ])");
    engine::UIRect* arrow = Obj("Canvas/Arrow")->GetComponent<engine::UIRect>();
    engine::Image* frame = Obj("Canvas/Frame")->GetComponent<engine::Image>();
    engine::Image* arrowImage = Obj("Canvas/Arrow")->GetComponent<engine::Image>();
    struct Case {
        float w, h;
        engine::Color tint;
    } cases[] = {{101, 77, {1, 0.5f, 0.25f, 0.75f}}, {37, 129, {1, 1, 1, 0.3f}}, {260.5f, 33.7f, {0.3f, 1, 0.6f, 0.9f}}};
    for (const Case& c : cases) {
        arrow->size = {c.w, c.h};
        frame->color = c.tint;
        arrowImage->color = c.tint;
        renderer_->bakeStretched = false;
        Draw();
        const std::vector<Rgb> bySdl = Pixels();
        renderer_->bakeStretched = true;
        const size_t before = renderer_->stretchedCount();
        Draw();
        const std::vector<Rgb> byCopy = Pixels();
        EXPECT_GT(renderer_->stretchedCount(), before) << "no copy made at " << c.w << " x " << c.h;
        int worst = 0;
        for (size_t i = 0; i < bySdl.size(); ++i)
            worst = std::max({worst, std::abs(bySdl[i].r - byCopy[i].r), std::abs(bySdl[i].g - byCopy[i].g),
                              std::abs(bySdl[i].b - byCopy[i].b)});
        EXPECT_LE(worst, 2) << c.w << " x " << c.h;
    }
}

// The still is the world as it was when the engine asked for it, though the picture is made only
// as the next frame is drawn: what the game does in between (in the same game frame: the map
// hidden, the player moved or recoloured, the camera let go) shows nowhere in it. With no dim,
// the frame under the still is exactly the frame drawn at that moment, upright or half turned.
TEST_F(SdlRendererTest, TheStillIsTheWorldAtTheMomentItWasAskedFor) {
    Target(200, 100);
    for (float turn : {0.f, 180.f}) {
        Load(std::string("[") + kCamera + R"(,
          {"name": "Ground", "position": [-2, -1, 0],
           "components": [{"type": "Tilemap", "rows": ["RB", "BR"], "tiles": {"R": "sprites/red", "B": "sprites/blue"}}]},
          {"name": "Gem", "position": [3, 1, 0],
           "components": [{"type": "SpriteRenderer", "sprite": "sprites/arrow", "sortingOrder": 5}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Badge", "components": [{"type": "UIRect", "anchor": [0, 1], "offset": [20, -20], "size": [30, 30]},
                                             {"type": "Image", "sprite": "sprites/blue"}]}]}
        ])");
        Obj("Main Camera")->transform().SetRotation(turn);
        engine::StillFrame still(sdl_);
        still.Attach(*renderer_, E());
        Draw();
        const std::vector<Rgb> atTheMoment = Pixels();
        E().HoldStill(0);
        ASSERT_TRUE(still.taken());
        Obj("Ground")->SetActive(false);  // the static layers are let go at the next frame
        Obj("Gem")->transform().SetPosition({-4, -2, 0});
        Obj("Gem")->GetComponent<engine::SpriteRenderer>()->color = {0, 1, 0, 1};
        Obj("Main Camera")->transform().SetPosition({2, 1, -10});
        Draw();
        const std::vector<Rgb> under = Pixels();
        int differ = 0;
        for (size_t i = 0; i < under.size(); ++i) differ += under[i] == atTheMoment[i] ? 0 : 1;
        EXPECT_EQ(differ, 0) << "pixels unlike the frame at the moment the still was asked for, turn " << turn;
        EXPECT_NE(turn == 0 ? At(85, 55) : At(115, 45), kBlack) << "the tiles are in the still, turn " << turn;
        still.Detach();
    }
}

// Frames under a held still (the failure panel's) put the picture up and draw the world no more,
// however the world moves; once the still is let go the world is drawn again.
TEST_F(SdlRendererTest, FramesUnderAHeldStillDoNotDrawTheWorldAgain) {
    Target(200, 100);
    Load(std::string("[") + kCamera + kStillScene);
    engine::StillFrame still(sdl_);
    still.Attach(*renderer_, E());
    Draw();
    const long before = renderer_->worldDraws();
    E().HoldStill(0.5f);
    ASSERT_TRUE(still.taken());
    EXPECT_EQ(renderer_->worldDraws(), before + 1) << "the still is the world drawn once";
    engine::GameObject* block = Obj("Block");
    for (int i = 0; i < 5; ++i) {
        block->transform().SetPosition({static_cast<float>(i), 0, 0});
        E().Frame(1.f / 60);
        Draw();
    }
    EXPECT_EQ(renderer_->worldDraws(), before + 1) << "a frame under the still drew the world again";
    EXPECT_NEAR(At(100, 50).r, 128, 2) << "the still, as it was taken";
    EXPECT_EQ(At(5, 5), kBlue);
    block->transform().SetPosition({-3, 0, 0});
    EXPECT_FALSE(renderer_->DrawIfChanged(E())) << "the world moving under the still changes nothing on screen";

    E().ReleaseStill();
    Draw();
    EXPECT_EQ(renderer_->worldDraws(), before + 2);
    EXPECT_EQ(At(100, 50), kBlack);
    EXPECT_EQ(At(70, 50), kRed);
}

// Under a held still the UI that stays the same is kept with the still in one picture: a frame
// puts that up and draws only the elements that changed (a pulsing countdown), neither the still
// nor the panel's unchanged parts, and looks exactly as the frame drawn in full (the touch
// controls under the panel's shade included). An element that changes and reaches under one drawn
// after it makes that one be drawn over it again.
TEST_F(SdlRendererTest, FramesUnderAHeldStillDrawOnlyTheUiThatChanged) {
    Target(200, 100);
    Load(std::string("[") + kCamera + R"(,
      {"name": "Block", "components": [{"type": "SpriteRenderer", "sprite": "sprites/red"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Shade", "components": [{"type": "UIRect", "stretch": true}, {"type": "Image", "color": "#00ff0080"}]},
        {"name": "Badge", "components": [{"type": "UIRect", "anchor": [0, 1], "offset": [60, -60], "size": [100, 100]},
                                         {"type": "Image", "sprite": "sprites/blue"}]},
        {"name": "Pulse", "components": [{"type": "UIRect", "size": [50, 50]}, {"type": "Image", "color": "#ffffff"}]},
        {"name": "Late", "components": [{"type": "UIRect", "offset": [200, 0], "size": [100, 100]},
                                        {"type": "Image", "sprite": "sprites/blue"}]}]},
      {"name": "Kit", "components": [{"type": "TouchControls", "buttonNames": ["JumpButton"], "jumpButtonName": "JumpButton"}]}
    ])");
    engine::StillFrame still(sdl_);
    still.Attach(*renderer_, E());
    Draw();
    E().HoldStill(0.5f);
    ASSERT_TRUE(still.taken());
    engine::UIRect* pulse = Obj("Canvas/Pulse")->GetComponent<engine::UIRect>();
    ASSERT_NE(pulse, nullptr);
    // What the frame looks like drawn in full, by a renderer that composes nothing.
    engine::Renderer plain(sdl_);
    plain.cover = &still;
    plain.composeUnderCover = false;
    auto expectSameAsPlain = [&](const char* when) {
        Draw();
        const std::vector<Rgb> composed = Pixels();
        plain.Draw(E());
        SDL_RenderPresent(sdl_);
        const std::vector<Rgb> full = Pixels();
        int worst = 0;
        for (size_t i = 0; i < full.size(); ++i)
            worst = std::max({worst, std::abs(full[i].r - composed[i].r), std::abs(full[i].g - composed[i].g),
                              std::abs(full[i].b - composed[i].b)});
        EXPECT_LE(worst, 2) << when;  // the still's dim and the shade may be laid as one fill
    };

    for (int i = 0; i < 2; ++i) {  // the panel's first frames settle what changes
        pulse->size = {60.f + 10 * static_cast<float>(i), 60.f + 10 * static_cast<float>(i)};
        Draw();
    }
    for (int i = 0; i < 4; ++i) {
        pulse->size = {90.f + 10 * static_cast<float>(i), 90.f + 10 * static_cast<float>(i)};
        const long covers = renderer_->coverDraws(), ui = renderer_->uiDraws();
        Draw();
        EXPECT_EQ(renderer_->coverDraws(), covers) << "frame " << i << " drew the still again";
        EXPECT_EQ(renderer_->uiDraws(), ui + 1) << "frame " << i << " drew more than the element that changed";
    }
    EXPECT_EQ(At(100, 50), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(5, 5), kBlue);
    EXPECT_EQ(At(137, 50), kBlue);
    const Rgb shaded = At(100, 90);  // the dimmed black world under the half green shade
    EXPECT_EQ(shaded.r, 0);
    EXPECT_NEAR(shaded.g, 128, 2);
    expectSameAsPlain("a small pulse");

    // Grown under the element drawn after it: that one is drawn over it again.
    pulse->size = {400, 400};
    Draw();
    EXPECT_EQ(At(137, 50), kBlue);
    EXPECT_EQ(At(120, 50), (Rgb{255, 255, 255}));
    expectSameAsPlain("a pulse under a later element");
    pulse->size = {10, 10};
    Draw();
    EXPECT_EQ(At(120, 50).r, 0) << "the shrunk pulse left nothing behind";
    EXPECT_NEAR(At(96, 46).r, 64, 3) << "the block in the still, dimmed and shaded";
    expectSameAsPlain("the pulse shrunk again");

    // A new still is composed afresh.
    E().ReleaseStill();
    Obj("Block")->SetActive(false);
    Draw();
    E().HoldStill(0.5f);
    Draw();
    EXPECT_EQ(At(96, 46).r, 0) << "the block is gone from the new still";
    expectSameAsPlain("a new still");
}

}  // namespace

namespace {

// The world's and the UI's stretched pictures share one cache: one picture drawn in one frame
// flipped either way, mirrored by a negative scale, tinted by the copy (the world's) and with two
// tints in it (the UI's), all at the same size, looks as SDL stretching each copy draws it.
TEST_F(SdlRendererTest, OnePictureStretchedWithTwoFlipsAndTwoTintsLooksAsSdlDrawsIt) {
    Target(200, 100);
    Load(std::string("[") + kCamera + R"(,
      {"name": "Plain", "position": [-8, 2, 0], "scale": [3, 3, 1], "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad"}]},
      {"name": "FlipX", "position": [-4, 2, 0], "scale": [3, 3, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad", "flipX": true}]},
      {"name": "Down", "position": [0, 2, 0], "scale": [3, -3, 1], "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad"}]},
      {"name": "Tinted", "position": [4, 2, 0], "scale": [3, 3, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad", "color": "#80ff8080"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Warm", "components": [{"type": "UIRect", "anchor": [0, 0], "offset": [30, 30], "size": [37, 41]},
                                        {"type": "Image", "sprite": "sprites/quad", "color": "#ff8040c0"}]},
        {"name": "Cold", "components": [{"type": "UIRect", "anchor": [0, 0], "offset": [90, 30], "size": [37, 41]},
                                        {"type": "Image", "sprite": "sprites/quad", "color": "#4080ff80"}]}]}
    ])");
    renderer_->bakeStretched = false;
    Draw();
    const std::vector<Rgb> bySdl = Pixels();
    renderer_->bakeStretched = true;
    for (int i = 0; i < 2; ++i) {  // made, then taken from the cache
        Draw();
        const std::vector<Rgb> byCopy = Pixels();
        int worst = 0, worstAt = 0;
        for (size_t k = 0; k < bySdl.size(); ++k) {
            const int d = std::max({std::abs(bySdl[k].r - byCopy[k].r), std::abs(bySdl[k].g - byCopy[k].g),
                                    std::abs(bySdl[k].b - byCopy[k].b)});
            if (d > worst) worst = d, worstAt = static_cast<int>(k);
        }
        EXPECT_LE(worst, 2) << "frame " << i << ": pixel (" << worstAt % 200 << ", " << worstAt / 200 << ") is "
                            << byCopy[worstAt] << ", SDL draws " << bySdl[worstAt];
    }
    EXPECT_GE(renderer_->stretchedCount(), 5u) << "the flips and the UI's tints are pictures of their own";
}

// Getting ready at start-up (each kind of drawing once, unseen; the cover's pictures made)
// leaves the target as it was: the first frame after it is the frame drawn without it.
TEST_F(SdlRendererTest, GettingReadyAtStartUpChangesNoFrame) {
    Target(200, 100);
    Load(std::string("[") + kCamera + kStillScene);
    Draw();
    const std::vector<Rgb> plain = Pixels();
    renderer_ = std::make_unique<engine::Renderer>(sdl_);
    engine::StillFrame still(sdl_);
    still.Attach(*renderer_, E());
    renderer_->PrepareCover();
    EXPECT_EQ(SDL_GetRenderTarget(sdl_), nullptr) << "the target is the screen again";
    EXPECT_EQ(SDL_RenderIsClipEnabled(sdl_), SDL_FALSE);
    Draw();
    EXPECT_TRUE(Pixels() == plain) << "the first frame after getting ready differs";
    still.Detach();
}

// A still is kept as drawing steps that name the stretched pictures they copy; when the cache is
// full as it is taken, the pictures of an earlier frame go and those the steps name stay, so the
// still developed later is the world as SDL draws it.
TEST_F(SdlRendererTest, AFullCacheKeepsThePicturesAKeptStillNames) {
    Target(200, 100);
    std::string world = std::string("[") + kCamera;
    for (int i = 0; i < 8; ++i)
        world += R"(, {"name": "S)" + std::to_string(i) + R"(", "position": [)" + std::to_string(-9 + 2.3f * i) +
                 R"(, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "sprites/quad", "flipX": true}]})";
    Load(world + "]");
    engine::StillFrame still(sdl_);
    still.Attach(*renderer_, E());
    auto grow = [&](float s) {
        for (int i = 0; i < 8; ++i)
            Obj("S" + std::to_string(i))->transform().SetLocalScale({s + 0.1f * static_cast<float>(i), s, 1});
    };
    // Room for about five of the eight pictures of a frame.
    renderer_->stretchBudget = 8 * 22 * 22;
    grow(1.6f);
    Draw();
    ASSERT_GT(renderer_->stretchedCount(), 2u);
    grow(2);  // new sizes: every picture is new
    renderer_->bakeStretched = false;
    Draw();
    const std::vector<Rgb> bySdl = Pixels();
    renderer_->bakeStretched = true;
    E().HoldStill(0);
    ASSERT_TRUE(still.taken());
    grow(1);  // moved on before the still is developed
    Draw();
    const std::vector<Rgb> under = Pixels();
    int worst = 0, worstAt = 0;
    for (size_t k = 0; k < under.size(); ++k) {
        const int d = std::max({std::abs(bySdl[k].r - under[k].r), std::abs(bySdl[k].g - under[k].g),
                                std::abs(bySdl[k].b - under[k].b)});
        if (d > worst) worst = d, worstAt = static_cast<int>(k);
    }
    EXPECT_LE(worst, 1) << "pixel (" << worstAt % 200 << ", " << worstAt / 200 << ") of the still is " << under[worstAt]
                        << ", the world drawn at the moment it was taken " << bySdl[worstAt];
    still.Detach();
}

}  // namespace
