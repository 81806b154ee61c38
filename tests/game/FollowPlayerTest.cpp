// The camera follow in its three modes, and the two background layers that trail the camera.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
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
