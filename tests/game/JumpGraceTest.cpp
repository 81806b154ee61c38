// Jump presses that are never lost: a press just after walking off a ledge still jumps from the
// ground (with the air jump to come), a press just before landing jumps on landing, the air jump
// is there after a bounce off a monster; the windows are the same at any frame rate.
#include <gtest/gtest.h>

#include "game/player/PlayerOne.h"
#include "game/player/TouchButton.h"
#include "tests/game/PlayerTestSupport.h"

namespace {

using engine::Vec2;
using game::PlayerOne;

constexpr float kRates[] = {30, 60, 120, 144};

class JumpGraceTest : public playertest::GameTest {
protected:
    void LoadFloor(float startX, float startY) {
        playertest::BodyOptions o;
        o.startY = startY;
        o.extraComponents = R"({ "type": "TouchButton", "ground": ["Ground"], "groundObject": "Player/Foot" },)";
        Load(playertest::FloorAndPlayer(o));
        E().FindWithTag("Player")->transform().SetPosition({startX, startY, 0});
        Step(2 * dt_);
        player = PlayerOne::Instance.get();
    }
    // Frames of dt_ until at least `seconds` of game time have passed.
    void Step(double seconds) {
        const double until = E().time().time + seconds - 1e-6;
        while (E().time().time < until) E().Frame(dt_);
    }
    // A press of Space in one frame of dt_, or of the on-screen jump button.
    void Press(bool touch) {
        if (touch) {
            E().input().RaiseButtonDown("JumpButton");
        } else {
            E().input().QueueKey(engine::Key::Space, true);
            E().input().QueueKey(engine::Key::Space, false);
        }
        E().Frame(dt_);
    }
    // Whether the body goes up at jump speed within `seconds`.
    bool JumpsWithin(double seconds) {
        const double until = E().time().time + seconds;
        for (;;) {
            if (player->rb->velocity().y > 5.f) return true;
            if (E().time().time >= until) return false;
            E().Frame(dt_);
        }
    }

    float dt_ = 1.f / 60;
    PlayerOne* player = nullptr;
};

TEST_F(JumpGraceTest, APressJustAfterWalkingOffALedgeJumpsFromTheGround) {
    struct Case {
        float after;  // seconds after the last frame on the ground
        bool jumps;
    };
    const Case cases[] = {{0.f, true}, {0.06f, true}, {0.085f, true}, {0.14f, false}, {0.2f, false}};
    for (float rate : kRates) {
        for (const Case& c : cases) {
            for (bool touch : {false, true}) {
                SCOPED_TRACE(testing::Message() << rate << " fps, " << c.after << " s, " << (touch ? "touch" : "key"));
                NewEngine();
                dt_ = 1.f / rate;
                LoadFloor(19.2f, -0.545f);  // the floor ends at x = 20
                ASSERT_TRUE(player->isGround);
                // Walk off the end, pushed by the stick every frame.
                double lastOnGround = E().time().time;
                while (player->isGround) {
                    lastOnGround = E().time().time;
                    E().input().RaiseJoystickMove({"joystick", {1, 0}});
                    E().Frame(dt_);
                }
                Step(c.after - (E().time().time - lastOnGround) - dt_);
                Press(touch);
                EXPECT_EQ(JumpsWithin(0), c.jumps);
                if (c.jumps) {
                    EXPECT_EQ(player->jumpPhase(), 2) << "the air jump is still to come";
                    // And here it is, once the body has left the ground zone.
                    Step(0.2);
                    Press(touch);
                    EXPECT_TRUE(player->anim->GetBool("HighJump"));
                    EXPECT_EQ(player->jumpPhase(), 1);
                }
            }
        }
    }
}

TEST_F(JumpGraceTest, APressJustBeforeLandingJumpsOnLanding) {
    struct Case {
        float before;  // seconds before the first frame on the ground
        bool jumps;
    };
    const Case cases[] = {{0.03f, true}, {0.08f, true}, {0.14f, false}, {0.25f, false}};
    for (float rate : kRates) {
        // Where the landing comes, for a body dropped from 2 units above the floor.
        NewEngine();
        dt_ = 1.f / rate;
        LoadFloor(0, 2);
        ASSERT_FALSE(player->isGround);
        const double dropped = E().time().time;
        while (!player->isGround) E().Frame(dt_);
        const double fall = E().time().time - dropped;

        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << rate << " fps, " << c.before << " s before landing");
            NewEngine();
            LoadFloor(0, 2);
            Step(fall - c.before - dt_);
            ASSERT_FALSE(player->isGround);
            ASSERT_LT(player->rb->velocity().y, -2.f) << "too fast for an air jump: only a ground jump helps";
            Press(false);
            EXPECT_EQ(JumpsWithin(c.before + 0.1), c.jumps);
        }
    }
}

TEST_F(JumpGraceTest, AfterABounceOffAMonsterTheAirJumpIsThere) {
    LoadFloor(0, 3);
    // Falling fast onto a monster: no air jump left before the bounce.
    Step(0.5);
    ASSERT_LT(player->rb->velocity().y, -2.f);
    ASSERT_EQ(player->jumpPhase(), 1);
    engine::GameObject* monster = E().CreateObject("monster");
    monster->tag = "MonsterOne";
    Touch(*player, monster, false);
    EXPECT_EQ(player->rb->velocity(), (Vec2{0, 6}));
    EXPECT_EQ(player->jumpPhase(), 2);
    // Past the top of the bounce, falling: the press is an air jump.
    ASSERT_TRUE(FramesUntil([&] { return player->rb->velocity().y < -1.f; }, 120));
    Press(false);
    EXPECT_GT(player->rb->velocity().y, 5.f);
    EXPECT_TRUE(player->anim->GetBool("HighJump"));
    EXPECT_EQ(player->jumpPhase(), 1);
}

TEST_F(JumpGraceTest, APressThatCannotJumpIsNotKeptPastItsWindow) {
    // Standing, after the air jump is spent: a press far above the floor is gone before landing.
    LoadFloor(0, -0.545f);
    Press(false);
    Step(0.1);
    Press(false);
    ASSERT_EQ(player->jumpPhase(), 1);
    Step(0.15);
    Press(false);  // rising, no jump left
    const double pressed = E().time().time;
    while (!player->isGround) E().Frame(dt_);
    ASSERT_GT(E().time().time - pressed, 0.3) << "the landing comes long after the press";
    EXPECT_FALSE(JumpsWithin(0.3));
}

}  // namespace
