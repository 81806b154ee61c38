// The touch controls' layout on the screens players have: portrait, landscape and ultra-wide,
// with and without a safe area, at every size setting and either hand. Nothing may overlap,
// leave the safe area or cover the keep-clear region; a new screen size re-lays it at once; the
// drag mode moves a control only to a place where everything still fits.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using engine::Vec2;

float DistanceToRect(Vec2 p, float x0, float y0, float x1, float y1) {
    const float dx = std::max({x0 - p.x, 0.f, p.x - x1});
    const float dy = std::max({y0 - p.y, 0.f, p.y - y1});
    return std::sqrt(dx * dx + dy * dy);
}

class TouchLayout : public enginetest::EngineTest {
protected:
    engine::TouchControls& Kit() {
        Load(R"([{"name": "Controls", "components": [{"type": "TouchControls"}]}])");
        return *Obj("Controls")->GetComponent<engine::TouchControls>();
    }
    engine::Input& In() { return E().input(); }
};

constexpr int kScreens[][2] = {{405, 720}, {960, 540}, {1280, 720}, {1920, 1080}, {2400, 1080}};

TEST_F(TouchLayout, NothingOverlapsOnAnyScreenSizeOrHand) {
    engine::TouchControls& kit = Kit();
    for (const auto& screen : kScreens)
        for (float size : {0.75f, 1.f, 1.5f})
            for (bool left : {false, true})
                for (float inset : {0.f, 48.f}) {
                    const int w = screen[0], h = screen[1];
                    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " size " + std::to_string(size) +
                                 (left ? " left" : " right") + " inset " + std::to_string(inset));
                    kit.sizeScale = size;
                    kit.leftHanded = left;
                    In().SetScreenSize(w, h);
                    In().SetSafeInsets({inset, inset / 2, inset, 0});
                    const engine::TouchControls::Layout& l = kit.Current();
                    const float W = static_cast<float>(w), H = static_cast<float>(h);
                    auto insideSafe = [&](Vec2 c, float r) {
                        return c.x - r >= inset - 0.01f && c.x + r <= W - inset + 0.01f &&
                               c.y - r >= inset / 2 - 0.01f && c.y + r <= H + 0.01f;
                    };
                    EXPECT_TRUE(insideSafe(l.stick, l.stickRadius));
                    ASSERT_EQ(l.buttons.size(), 1u);
                    const Vec2 jump = l.buttons[0];
                    EXPECT_TRUE(insideSafe(jump, l.buttonRadius));
                    // Drawn discs apart, reaches apart, and both clear of the player's place.
                    const float apart = (jump - l.stick).Length();
                    EXPECT_GT(apart, l.stickRadius + l.buttonRadius);
                    EXPECT_LE(l.stickHitRadius + l.buttonHitRadius, apart + 0.01f);
                    const auto& k = kit.keepClear;
                    EXPECT_GE(DistanceToRect(l.stick, k[0] * W, k[1] * H, k[2] * W, k[3] * H), l.stickRadius);
                    EXPECT_GE(DistanceToRect(jump, k[0] * W, k[1] * H, k[2] * W, k[3] * H), l.buttonRadius);
                    // The hand decides the side.
                    EXPECT_EQ(l.stick.x < jump.x, !left);
                    // However crowded the screen, a control stays big enough to hit.
                    EXPECT_GT(l.buttonRadius, 20.f);
                    // Wider than 16:9: the world is drawn between side margins that hold the
                    // controls; otherwise across the whole width.
                    if (W > H * 16 / 9) {
                        EXPECT_TRUE(l.sideMargins());
                        EXPECT_LE(l.worldX1 - l.worldX0, H * 16 / 9 + 0.01f);
                        for (Vec2 c : {l.stick, jump}) {
                            const float r = c == l.stick ? l.stickRadius : l.buttonRadius;
                            EXPECT_TRUE(c.x + r <= l.worldX0 + 0.01f || c.x - r >= l.worldX1 - 0.01f)
                                << c.x << " in " << l.worldX0 << ".." << l.worldX1;
                        }
                    } else {
                        EXPECT_FALSE(l.sideMargins());
                        EXPECT_EQ(l.worldX0, 0.f);
                        EXPECT_EQ(l.worldX1, W);
                    }
                }
}

TEST_F(TouchLayout, ANewScreenSizeReLaysAtOnce) {
    engine::TouchControls& kit = Kit();
    In().SetScreenSize(960, 540);
    const Vec2 jumpWide = kit.ButtonCentre(0);
    EXPECT_NEAR(jumpWide.x, 960 - 100, 0.01);
    In().SetScreenSize(405, 720);  // no frame in between
    const Vec2 jumpTall = kit.ButtonCentre(0);
    EXPECT_LT(jumpTall.x + kit.Current().buttonRadius, 405.01f);
    EXPECT_NEAR(kit.Scale(), 405.f / 540.f, 0.01);
    // The size setting scales with the shorter side and is kept within 75 to 150 %.
    In().SetScreenSize(1920, 1080);
    kit.sizeScale = 3;
    EXPECT_NEAR(kit.Scale(), 2 * 1.5, 0.01);
    kit.sizeScale = 0.1f;
    EXPECT_NEAR(kit.Scale(), 2 * 0.75, 0.01);
}

TEST_F(TouchLayout, DragModeMovesAControlOnlyWhereEverythingFits) {
    engine::TouchControls& kit = Kit();
    In().SetScreenSize(960, 540);
    kit.editMode = true;
    const Vec2 stick = kit.JoystickCentre();
    const Vec2 jump = kit.ButtonCentre(0);
    // Drag the stick up and to the right a little.
    In().QueueFingerDown(1, stick);
    E().Frame(0.1f);
    In().QueueFingerMove(1, stick + Vec2{60, 120});
    E().Frame(0.1f);
    EXPECT_FALSE(kit.stickHeld());  // dragging steers nothing
    In().QueueFingerUp(1, stick + Vec2{60, 120});
    E().Frame(0.1f);
    EXPECT_NEAR(kit.JoystickCentre().x, stick.x + 60, 0.5);
    EXPECT_NEAR(kit.JoystickCentre().y, stick.y + 120, 0.5);
    EXPECT_NEAR(kit.stickPlace.x, (stick.x + 60) / 960, 0.001);
    // Onto the jump button, or into the middle of the screen: refused, the stick stays.
    const Vec2 placed = kit.JoystickCentre();
    for (Vec2 to : {jump, Vec2{480, 250}}) {
        In().QueueFingerDown(2, placed);
        E().Frame(0.1f);
        In().QueueFingerMove(2, to);
        E().Frame(0.1f);
        In().QueueFingerUp(2, to);
        E().Frame(0.1f);
        EXPECT_NEAR(kit.JoystickCentre().x, placed.x, 0.5);
        EXPECT_NEAR(kit.JoystickCentre().y, placed.y, 0.5);
    }
    EXPECT_FALSE(kit.ButtonHeld(0));
    // The place is kept as a fraction of the screen: a bigger screen keeps it in proportion.
    kit.editMode = false;
    In().SetScreenSize(1920, 1080);
    EXPECT_NEAR(kit.JoystickCentre().x, placed.x * 2, 1);
}

}  // namespace

// A framing camera draws the world only between the controls' band and the counters' band (or
// between the side margins of a very wide screen), zoomed so its rows fit; a plain camera keeps
// the whole screen.
class CameraBands : public TouchLayout {
protected:
    engine::Camera& Scene(const char* camera) {
        Load(std::string(R"([{"name": "Main Camera", "position": [10, 2, -10], "components": [)") + camera +
             R"(]}, {"name": "Controls", "components": [{"type": "TouchControls"}]},
                {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                  {"name": "Counters", "components": [{"type": "UIRect", "anchor": [0, 1], "offset": [110, -30],
                                                       "size": [190, 40]}]}]}])");
        return *Obj("Main Camera")->GetComponent<engine::Camera>();
    }
};

TEST_F(CameraBands, TheWorldStaysBetweenTheBands) {
    engine::Camera& cam =
        Scene(R"({"type": "Camera", "orthographicSize": 5, "frame": [3, 2], "clearOf": ["Canvas/Counters"]})");
    auto& kit = *Obj("Controls")->GetComponent<engine::TouchControls>();
    for (const auto& screen : kScreens) {
        const int w = screen[0], h = screen[1];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        In().SetScreenSize(w, h);
        const engine::CameraView v = cam.ViewFor(w, h);
        const engine::TouchControls::Layout& l = kit.Current();
        const float W = static_cast<float>(w), H = static_cast<float>(h);
        // The counters (50 reference pixels from the top) are above the world.
        EXPECT_LE(v.bandTop, H - 50 * engine::Canvas::Scale(w, h));
        if (W > H * 16 / 9) {
            EXPECT_EQ(v.x0, std::round(l.worldX0));
            EXPECT_EQ(v.x1, std::round(l.worldX1));
            EXPECT_EQ(v.bandBottom, 0.f);  // the controls stand in the margins
        } else {
            EXPECT_EQ(v.x0, 0.f);
            EXPECT_EQ(v.x1, W);
            EXPECT_GE(v.bandBottom, l.stick.y + l.stickRadius);
            EXPECT_GE(v.bandBottom, l.buttons[0].y + l.buttonRadius);
        }
        // The framed rows, 3 below and 2 above the camera's centre, fit between the bands, and the
        // view never zooms in beyond the plain one.
        const engine::Vec2 low = v.ToScreen({10, -1}), high = v.ToScreen({10, 4});
        EXPECT_GE(low.y, v.bandBottom - 0.01f);
        EXPECT_LE(high.y, v.bandTop + 0.01f);
        EXPECT_NEAR(low.y - v.bandBottom, v.bandTop - high.y, 0.5f);  // centred
        EXPECT_LE(v.ppu, H / 10 + 0.01f);
        EXPECT_NEAR(low.x, (v.x0 + v.x1) / 2, 0.01f);
    }
}

TEST_F(CameraBands, ATurnedCameraFramesItsOwnRowsAndAPlainOneTheWholeScreen) {
    engine::Camera& turned = Scene(R"({"type": "Camera", "frame": [3, 2]})");
    turned.transform().SetRotation(180);
    In().SetScreenSize(960, 540);
    engine::CameraView v = turned.ViewFor(960, 540);
    // Upside down: world rows above the centre are its "below", drawn near the bottom band.
    EXPECT_NEAR(v.ToScreen({10, 5}).y, v.bandBottom + (v.bandTop - v.bandBottom - 5 * v.ppu) / 2, 0.5f);
    EXPECT_GT(v.ToScreen({10, 5}).y, 0.f);
    EXPECT_LT(v.ToScreen({10, 5}).y, v.ToScreen({10, 0}).y);

    engine::Camera& plain = Scene(R"({"type": "Camera", "orthographicSize": 5})");
    v = plain.ViewFor(960, 540);
    EXPECT_TRUE(v.FullScreen());
    EXPECT_FLOAT_EQ(v.ppu, 54);
    EXPECT_NEAR(v.ToScreen({10, 2}).y, 270, 0.01f);
}

// A camera that knows its drawn world never looks past it on any screen: near an edge the view
// stands against it, a view larger than the world is centred on it, and inside it the view is
// the camera's own.
TEST_F(CameraBands, AViewStaysInsideTheDrawnWorld) {
    engine::Camera& cam = Scene(R"({"type": "Camera", "orthographicSize": 5, "frame": [3, 2], "minHalfWidth": 6,
                                     "worldMin": [-20, -4], "worldMax": [20, 30]})");
    auto shown = [](const engine::CameraView& v) {
        const float hw = (v.x1 - v.x0) / 2 / v.ppu, hh = (v.bandTop - v.bandBottom) / 2 / v.ppu;
        return std::array<float, 4>{v.centre.x - hw, v.centre.y - hh, v.centre.x + hw, v.centre.y + hh};
    };
    for (const auto& screen : kScreens) {
        const int w = screen[0], h = screen[1];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        In().SetScreenSize(w, h);
        struct {
            engine::Vec2 at;
            const char* what;
        } cases[] = {{{0, 10}, "inside"}, {{19, 10}, "at the right edge"}, {{-19, -3}, "at the bottom left"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            cam.transform().SetPosition({c.at.x, c.at.y, -10});
            const auto r = shown(cam.ViewFor(w, h));
            EXPECT_GE(r[0], -20 - 0.01f);
            EXPECT_LE(r[2], 20 + 0.01f);
            EXPECT_GE(r[1], -4 - 0.01f);
            EXPECT_LE(r[3], 30 + 0.01f);
        }
        // Inside, the view is where the camera puts it: its rows' middle half a unit below it.
        cam.transform().SetPosition({0, 10, -10});
        const engine::CameraView v = cam.ViewFor(w, h);
        EXPECT_NEAR(v.centre.x, 0, 0.01f);
        EXPECT_NEAR(v.centre.y, 9.5f, 0.01f);
        // At an edge the view touches it.
        cam.transform().SetPosition({19, 10, -10});
        EXPECT_NEAR(shown(cam.ViewFor(w, h))[2], 20, 0.01f);
    }
    // A world narrower than the view: the view is centred on it.
    cam.worldMin = {-2, -4};
    cam.worldMax = {4, 30};
    cam.transform().SetPosition({3, 10, -10});
    In().SetScreenSize(960, 540);
    EXPECT_NEAR(cam.ViewFor(960, 540).centre.x, 1, 0.01f);
}
