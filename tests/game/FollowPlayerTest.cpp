// The camera follow in its three modes, and the two background layers that trail the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/player/Background.h"
#include "game/player/FollowPlayer.h"
#include "game/player/Parallax.h"

namespace {

using engine::Vec3;
using game::FollowPlayer;

constexpr float kDepth = -18.86596f;
constexpr float kFrame = 1.f / 60;

engine::EngineConfig ConfigFor(const datatest::TempFolder& data) {
    engine::EngineConfig c;
    c.dataDir = data.Path();
    return c;
}

void RegisterOnce() { game::RegisterGameTypes(); }

class CameraTest : public ::testing::Test {
protected:
    CameraTest() { RegisterOnce(); }

    // The main camera with its follow, at `pos`.
    FollowPlayer* MakeCamera(int direction, Vec3 pos) {
        engine::GameObject* cam = engine.CreateObject("Main Camera");
        cam->transform().SetPosition(pos);
        auto* follow = cam->AddComponent<FollowPlayer>();
        follow->direction = direction;
        return follow;
    }
    engine::GameObject* MakePlayer(Vec3 pos) {
        engine::GameObject* p = engine.CreateObject("Player");
        p->tag = "Player";
        p->transform().SetPosition(pos);
        return p;
    }

    datatest::QuietLog quiet;
    datatest::TempFolder data;
    engine::Engine engine{ConfigFor(data)};
};

void ExpectAt(const engine::GameObject* o, Vec3 want) {
    const Vec3 got = o->transform().position();
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// One frame of follow from a given camera and player position.
struct OneFrameCase {
    const char* what;
    int direction;
    Vec3 camera;
    Vec3 player;
    float dt;
    float timeScale;
    Vec3 expected;
};
// Failures name the case, not its bytes.
void PrintTo(const OneFrameCase& c, std::ostream* os) { *os << c.what; }

class FollowPlayerOneFrame : public CameraTest, public ::testing::WithParamInterface<OneFrameCase> {};

TEST_P(FollowPlayerOneFrame, MovesTheCameraByItsMode) {
    const OneFrameCase& c = GetParam();
    FollowPlayer* follow = MakeCamera(c.direction, c.camera);
    MakePlayer(c.player);
    engine.time().timeScale = c.timeScale;
    engine.Frame(c.dt);
    ExpectAt(follow->gameObject(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FollowPlayerOneFrame,
    ::testing::Values(
        // t = 4/60: the camera covers a fifteenth of the way and takes the fixed depth.
        OneFrameCase{"EasesRightKeepingItsHeight", 0, {0, 1.5f, -10}, {10, 3, 0}, kFrame, 1, {10.f / 15, 1.5f, kDepth}},
        OneFrameCase{"RestsAtTheLeftBound", 0, {-4, 1.5f, 0}, {-10, 0, 0}, kFrame, 1, {-4, 1.5f, kDepth}},
        OneFrameCase{"SnapsToAPlayerLeftOfIt", 0, {5, 1.5f, 0}, {2, 0, 0}, kFrame, 1, {2, 1.5f, kDepth}},
        OneFrameCase{"HoldsStillWhilePaused", 0, {5, 1.5f, -10}, {2, 0, 0}, kFrame, 0, {5, 1.5f, -10}},
        OneFrameCase{"ModeTwoRestsAtMinus100", 2, {-100, 1, 0}, {-150, 0, 0}, kFrame, 1, {-100, 1, kDepth}},
        OneFrameCase{"ModeTwoHoldsStillWhilePaused", 2, {5, 1, -10}, {2, 0, 0}, kFrame, 0, {5, 1, -10}},
        OneFrameCase{"ModeOneNeverBelowZero", 1, {0, 0, 0}, {0, -2, 0}, kFrame, 1, {0, 0, kDepth}},
        // A long frame of 0.3 s is eighteen frames of 1/60 s compounded: 1 - (14/15)^18 of the
        // way, never past the player.
        OneFrameCase{"ModeOneEasesALongFrameAsManyShortOnes", 1, {0, 0, 0}, {2, 10, 0}, 0.3f, 1,
                     {2 * 0.7111569f, 10 * 0.7111569f, kDepth}},
        OneFrameCase{"ModeOneMovesWhilePaused", 1, {6, 1, 0}, {2, 3, 0}, kFrame, 0, {4, 1, kDepth}},
        OneFrameCase{"OtherModesNeverMove", 3, {1, 2, 3}, {10, 10, 0}, kFrame, 1, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.what); });

// The camera settles the same at every frame rate: after 0.5 s of easing toward a still player
// it has covered the same share of the way at 30, 60, 120, 144 and 240 frames a second.
TEST_F(CameraTest, EasesTheSameAtEveryFrameRate) {
    const float left60 = std::pow(1.f - 4.f / 60.f, 30.f);  // the share left after 30 frames at 60 Hz
    FollowPlayer* follow = MakeCamera(0, {0, 1, 0});
    MakePlayer({10, 0, 0});
    engine.Frame(kFrame);  // finds the player
    for (float hz : {30.f, 60.f, 120.f, 144.f, 240.f}) {
        SCOPED_TRACE(hz);
        engine::GameObject* cam = follow->gameObject();
        cam->transform().SetPosition({0, 1, 0});
        const float start = 0;
        for (int f = 0; f < static_cast<int>(std::lround(hz / 2)); ++f) engine.Frame(1.f / hz);
        EXPECT_NEAR((10 - cam->transform().position().x) / (10 - start), left60, 0.002f);
    }
}

// With the player below the bound, the upper bound (the player's x) lies under the lower one:
// a camera right of the bound first lands on the player for a frame, then rests at the bound.
TEST_F(CameraTest, ModeZeroWithThePlayerBelowTheBoundDipsForOneFrame) {
    FollowPlayer* follow = MakeCamera(0, {0, 1, 0});
    MakePlayer({-10, 0, 0});
    engine.Frame(kFrame);
    ExpectAt(follow->gameObject(), {-10, 1, kDepth});
    engine.Frame(kFrame);
    ExpectAt(follow->gameObject(), {-4, 1, kDepth});
    engine.Frame(kFrame);
    ExpectAt(follow->gameObject(), {-4, 1, kDepth});
}

TEST_F(CameraTest, WaitsForThePlayerAndKeepsItOnceFound) {
    FollowPlayer* follow = MakeCamera(0, {1, 1, -10});
    engine.Frame(kFrame);
    ExpectAt(follow->gameObject(), {1, 1, -10});

    engine::GameObject* player = MakePlayer({-2, 0, 0});
    engine.Frame(kFrame);
    ExpectAt(follow->gameObject(), {-2, 1, kDepth});

    // A hidden player keeps its place; the camera stays with it.
    player->SetActive(false);
    player->transform().SetPosition({-3, 0, 0});
    engine.Frame(kFrame);
    ExpectAt(follow->gameObject(), {-3, 1, kDepth});
}

// A camera with a frame: 3 rows below it and 2 above always show.
class FramedFollow : public CameraTest {
protected:
    FollowPlayer* MakeFramed(Vec3 pos, float turn = 0) {
        FollowPlayer* follow = MakeCamera(0, pos);
        follow->gameObject()->AddComponent<engine::Camera>()->frame = {3, 2};
        follow->gameObject()->transform().SetRotation(turn);
        return follow;
    }
};

// The player's height `t` seconds into a ground jump from y 0 at 6 units a second under 9 units
// a second squared, an air jump at its top (y 2), the fall back to the floor and a rest there.
float HighJump(float t) {
    constexpr float v = 6, g = 9, top = v / g;
    if (t < top) return v * t - g * t * t / 2;
    t -= top;
    const float rise = 2 + v * t - g * t * t / 2;
    return std::max(rise, 0.f);
}

// Through the highest jump the body (a unit square on the player's position) stays inside the
// framed rows, the camera rises above its set height and comes back to it, moves without jumps
// and is where it is at the same moment at every frame rate.
TEST_F(FramedFollow, RisesWithAHighJumpAndComesBackTheSameAtEveryFrameRate) {
    std::vector<std::vector<float>> heights;  // the camera's height at each half second
    for (float hz : {30.f, 60.f, 120.f, 144.f}) {
        SCOPED_TRACE(hz);
        engine.Destroy(engine.FindByPath("Main Camera"));
        if (engine::GameObject* old = engine.FindByPath("Player")) engine.Destroy(old);
        engine.Frame(0);
        FollowPlayer* follow = MakeFramed({0, 1.5f, 0});
        engine::GameObject* player = MakePlayer({0, 0, 0});
        engine::GameObject* cam = follow->gameObject();
        const float dt = 1 / hz;
        float highest = 1.5f, fastest = 0, last = 1.5f;
        std::vector<float> at;
        for (int f = 0; f <= static_cast<int>(std::lround(3.5f * hz)); ++f) {
            // Where the player is at the end of the frame, as the physics step leaves it.
            const float t = static_cast<float>(f + 1) * dt, y = HighJump(t);
            player->transform().SetPosition({0, y, 0});
            engine.Frame(dt);
            const float c = cam->transform().position().y;
            EXPECT_LE(y + 0.5f, c + 2 - FollowPlayer::kEdge + 1e-3f) << "the top is cut at " << t << " s";
            EXPECT_GE(y - 0.5f, c - 3 + FollowPlayer::kEdge - 1e-3f) << "the bottom is cut at " << t << " s";
            EXPECT_GE(c, 1.5f - 1e-4f) << "below the set height at " << t << " s";
            highest = std::max(highest, c);
            if (f > 0) fastest = std::max(fastest, std::abs(c - last) / dt);
            last = c;
            if ((f + 1) % static_cast<int>(std::lround(hz / 2)) == 0) at.push_back(c);
        }
        EXPECT_GT(highest, 3.f);
        EXPECT_LT(fastest, 8.f) << "the camera jumps";
        EXPECT_NEAR(last, 1.5f, 0.01f) << "not back at its height";
        heights.push_back(at);
    }
    for (size_t i = 1; i < heights.size(); ++i)
        for (size_t k = 0; k < std::min(heights[0].size(), heights[i].size()); ++k)
            EXPECT_NEAR(heights[i][k], heights[0][k], 0.05f) << "rate " << i << " at " << k / 2.f << " s";
}

// Turned a half turn (gravity up, seen upside down) the camera's own up is the world's down.
TEST_F(FramedFollow, ATurnedCameraRisesAlongItsOwnUp) {
    FollowPlayer* follow = MakeFramed({0, 1.5f, 0}, 180);
    engine::GameObject* player = MakePlayer({0, 0, 0});
    engine.Frame(kFrame);
    player->transform().SetPosition({0, -4, 0});  // four rows "up" on the screen
    for (int f = 0; f < 60; ++f) engine.Frame(kFrame);
    const float c = follow->gameObject()->transform().position().y;
    EXPECT_LT(c, 1.5f - 1.f);
    // The body's far side (world y -4.5) inside the rows 2 "above" the camera.
    EXPECT_LE(4.5f, -c + 2 - FollowPlayer::kEdge + 1e-3f);
}

// A camera turned while it follows (a section seen upside down from then on) keeps the body
// inside the rows along its new up at once, as one turned from the start does.
TEST_F(FramedFollow, ACameraTurnedOnTheWayFollowsItsNewUp) {
    FollowPlayer* follow = MakeFramed({0, 1.5f, 0});
    engine::GameObject* player = MakePlayer({0, 0, 0});
    for (int f = 0; f < 10; ++f) engine.Frame(kFrame);
    follow->gameObject()->transform().SetRotation(180);
    player->transform().SetPosition({0, -4, 0});
    engine.Frame(kFrame);
    const float c = follow->gameObject()->transform().position().y;
    EXPECT_LE(4.5f, -c + 2 - FollowPlayer::kEdge + 1e-3f) << "the body's far side is cut";
}

// A player under the floors (a fall into a pit) does not pull the camera below its set height,
// so nothing under the chapter's drawn ground shows.
TEST_F(FramedFollow, NeverGoesBelowItsSetHeight) {
    FollowPlayer* follow = MakeFramed({0, 1.5f, 0});
    engine::GameObject* player = MakePlayer({0, 0, 0});
    engine.Frame(kFrame);
    player->transform().SetPosition({0, -8, 0});
    for (int f = 0; f < 30; ++f) engine.Frame(kFrame);
    EXPECT_FLOAT_EQ(follow->gameObject()->transform().position().y, 1.5f);
}

// The first frame puts the camera on the player (a chapter begun at a late checkpoint); a follow
// switched on again cuts to a player out of view and eases to one in view.
TEST_F(FramedFollow, CutsToAPlayerTheViewDoesNotHold) {
    FollowPlayer* follow = MakeFramed({-4, 1.5f, 0});
    engine::GameObject* player = MakePlayer({56, 0, 0});
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    engine::GameObject* cam = follow->gameObject();
    EXPECT_FLOAT_EQ(cam->transform().position().x, 56);

    follow->SetEnabled(false);
    engine.Frame(kFrame);
    player->transform().SetPosition({90, 0, 0});
    follow->SetEnabled(true);
    engine.Frame(kFrame);
    EXPECT_FLOAT_EQ(cam->transform().position().x, 90);

    follow->SetEnabled(false);
    engine.Frame(kFrame);
    player->transform().SetPosition({91, 0, 0});
    follow->SetEnabled(true);
    engine.Frame(kFrame);
    EXPECT_NEAR(cam->transform().position().x, 90 + 4.f / 60, 1e-3f);
}

// The layers come from content text, so their scene-set fields are exercised too.
TEST_F(CameraTest, BackgroundTrailsTheMainCameraFromItsStartPoint) {
    engine.LoadSceneFromJson(nlohmann::json::parse(R"({"objects": [
        {"name": "Main Camera", "position": [10, 2, -10]},
        {"name": "Sky", "position": [3, 4, 7], "components": [{"type": "Background"}]},
        {"name": "Hills", "position": [3, 4, 7], "components": [{"type": "Background", "moveRate": 0.25}]}
    ]})"),
                             "Layers");
    engine.Frame(kFrame);
    engine::GameObject* sky = engine.FindByPath("Sky");
    engine::GameObject* hills = engine.FindByPath("Hills");
    ExpectAt(sky, {8, 5, 0});
    ExpectAt(hills, {5.5f, 4.5f, 0});

    engine.FindByPath("Main Camera")->transform().SetPosition({-6, 4, -10});
    engine.Frame(kFrame);
    ExpectAt(sky, {0, 6, 0});
    ExpectAt(hills, {1.5f, 5, 0});
}

TEST_F(CameraTest, ParallaxSlidesByAFractionOfTheCameraX) {
    engine.LoadSceneFromJson(nlohmann::json::parse(R"({"objects": [
        {"name": "Cam", "position": [8, 5, -10]},
        {"name": "Far", "position": [2, 3, 1],
         "components": [{"type": "Parallax", "cameras": "Cam", "speed": 0.25}]}
    ]})"),
                             "Layers");
    engine.Frame(kFrame);
    engine::GameObject* far = engine.FindByPath("Far");
    ExpectAt(far, {4, 3, 0});

    engine.FindByPath("Cam")->transform().SetPosition({12, -7, -10});
    engine.Frame(kFrame);
    ExpectAt(far, {5, 3, 0});
}

TEST_F(CameraTest, DirectionIsSetFromTheScene) {
    engine.LoadSceneFromJson(nlohmann::json::parse(R"({"objects": [
        {"name": "Main Camera", "position": [6, 1, 0], "components": [{"type": "FollowPlayer", "direction": 1}]},
        {"name": "Player", "tag": "Player", "position": [2, 3, 0]}
    ]})"),
                             "Follow");
    engine.Frame(kFrame);
    // Mode 1 keeps x at most 4 and eases y; mode 0 would put x on the player and keep y.
    ExpectAt(engine.FindByPath("Main Camera"), {4, 1.f + 2.f * 4 * kFrame, kDepth});
}

}  // namespace
