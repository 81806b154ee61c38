// The player template's tuning: walking pace, jump height and the reach of the air jump, on the
// game's own template.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/player/PlayerOne.h"
#include "tests/game/PlayerTestSupport.h"

namespace {

using game::PlayerOne;

class PlayerTuningTest : public playertest::GameTest {
protected:
    // Floor to the left of x = 0 and to the right of x = gapEnd, tops at y = -1; the player on
    // the left part at x = -4.
    void LoadGap(int gap) {
        const std::string left(12, '#'), right(20, '#');
        Load(R"({"objects": [
          { "name": "Left", "layer": "Ground", "position": [-12, -3, 0],
            "components": [ { "type": "Tilemap", "rows": [")" + left + R"(", ")" + left + R"("] },
                            { "type": "TilemapCollider2D", "friction": 0.4 } ] },
          { "name": "Right", "layer": "Ground", "position": [)" + std::to_string(gap) + R"(, -3, 0],
            "components": [ { "type": "Tilemap", "rows": [")" + right + R"(", ")" + right + R"("] },
                            { "type": "TilemapCollider2D", "friction": 0.4 } ] },
          { "template": "templates/Player", "position": [-4, -0.5, 0] } ]})");
        Frames(30);
        ASSERT_TRUE(Player()->isGround);
    }
    PlayerOne* Player() { return PlayerOne::Instance.get(); }
    engine::Vec3 Pos() { return Player()->transform().position(); }
    // Standing on something after a jump: the collider touches the ground layers.
    bool Landed() { return Player()->rb->velocity().y <= 0 && Player()->coll->IsTouchingLayers(Player()->ground); }
    void Stick(float x) { E().input().RaiseJoystickMove({"joystick", {x, 0}}); }
    // One frame with the stick held fully right, as the touch controls report it.
    void WalkFrame() {
        Stick(1);
        E().Frame(kDt);
    }
};

TEST_F(PlayerTuningTest, WalksAboutThreeUnitsASecondAndJumpsAboutTwoHigh) {
    LoadGap(30);
    const float restY = Pos().y;
    const float x0 = Pos().x;
    for (int i = 0; i < 60; ++i) WalkFrame();
    EXPECT_NEAR(Pos().x - x0, 3.f, 0.15f);

    Stick(0);
    Player()->rb->SetVelocity({0, 0});
    Frames(30);
    TapJump();
    float apex = restY;
    ASSERT_TRUE(FramesUntil([&] {
        apex = std::max(apex, Pos().y);
        return Landed();
    }));
    EXPECT_NEAR(apex - restY, 2.f, 0.15f);
    EXPECT_NEAR(Pos().y, restY, 0.05f);
}

TEST_F(PlayerTuningTest, AGapOfFiveIsCrossedWithTheAirJumpButNotWithoutIt) {
    for (bool airJump : {false, true}) {
        SCOPED_TRACE(airJump ? "with the air jump" : "ground jump only");
        NewEngine();
        LoadGap(5);
        const float restY = Pos().y;
        // Walk to the edge, jump from it, and (maybe) air jump near the top of the arc.
        ASSERT_TRUE(FramesUntil([&] {
            WalkFrame();
            return Pos().x > -0.3f;
        }));
        TapJump();
        if (airJump) {
            ASSERT_TRUE(FramesUntil([&] {
                WalkFrame();
                return Player()->rb->velocity().y < 0.5f;
            }));
            TapJump();
        }
        // Keep walking for up to three seconds, or until the player stands on the far floor.
        const bool across = FramesUntil(
            [&] {
                WalkFrame();
                return Landed() && Pos().x > 5.f && Pos().y > -1.f;
            },
            180);
        EXPECT_EQ(across, airJump);
        if (airJump) {
            EXPECT_NEAR(Pos().y, restY, 0.05f);
        } else {
            EXPECT_LT(Pos().y, -1.f);  // down in the gap
        }
    }
}

}  // namespace
